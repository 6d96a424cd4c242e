#include "driver/run_batch.h"

#include <optional>
#include <string>
#include <utility>

#include "driver/banner.h"
#include "driver/copy_group.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/file_descriptor_budget.h"
#include "platform/key_wait.h"
#include "platform/making_plan.h"
#include "platform/stop_request.h"

namespace btndim {
namespace {

constexpr char kSearchPattern[] = "*.tga";
constexpr char kNoFiles[] = "No *.tga files in current directory!\n";
constexpr char kHeading[] = "\nListing of .tga files\n\n";
constexpr char kNoMemoryToGoOn[] = "Not enough memory to go on!\n";

// The search, and the per-file procedure for one entry after another, through a group of copies,
// until the entries run out or a stop is requested; then what the group holds is named.
void ProcessFolder(const StopRequest& stop) noexcept {
  const MakingPlan plan = MakingPlanHere();
  std::size_t makers = plan.threads;
  const std::size_t beside = DescriptorsBesideCopies();
  // Room for every group that holds copies open, each whole.
  const std::size_t wanted =
      CopyGroup::GroupsHoldingCopies(plan.commit_apart) * plan.group_entries + beside +
      kDescriptorsEachMoreMaker * makers;
  RaiseFileDescriptorLimit(wanted);
  const std::size_t spare = SpareFileDescriptors(wanted);
  // Fewer makers where few files may be open: each keeps room for a few copies of its own.
  while (makers > 1 && spare < beside + kDescriptorsEachMoreMaker * (makers - 1) + 4 * makers) {
    --makers;
  }
  const std::size_t in_use = beside + kDescriptorsEachMoreMaker * (makers - 1);
  CopyGroup group(spare > in_use ? spare - in_use : 1, makers, plan.group_entries,
                  plan.commit_apart);
  bool listing = false;
  try {
    std::optional<DirectorySearch> search = DirectorySearch::Start(kSearchPattern);
    std::optional<std::string> entry;
    if (search) entry = search->Next();
    if (!entry) {
      ConsolePrint(kNoFiles);
      return;
    }
    ConsolePrint(kHeading);
    listing = true;
    for (; entry && !stop.pending(); entry = search->Next()) group.Add(std::move(*entry));
    group.Close();
  } catch (...) {
    // Only running out of memory can throw here, and only in the search (the group takes care
    // of its own): a search that could not start found nothing, as one that can't read the
    // folder does; one that can't name its next entry can't go on, and says so, after the
    // lines of the entries it had.
    group.Close();
    ConsolePrint(listing ? kNoMemoryToGoOn : kNoFiles);
  }
}

}  // namespace

int RunBatch() {
  // A hang-up or an interrupt ends the run between two files, never in the middle of a copy.
  const StopRequest stop;
  PrintBanner();
  ProcessFolder(stop);
  stop.HonourIfPending();

  const KeyWait waited = WaitForKey();
  // A request that ended the key wait, or a terminal that hung up during it.
  stop.HonourIfPending();
  if (waited == KeyWait::kConsoleGone) stop.HonourHangUp();
  return 0;
}

}  // namespace btndim
