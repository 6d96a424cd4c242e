#include "driver/run_batch.h"

#include <exception>
#include <optional>
#include <string>

#include "driver/banner.h"
#include "driver/process_file.h"
#include "platform/console.h"
#include "platform/directory_search.h"
#include "platform/key_wait.h"
#include "platform/stop_request.h"
#include "platform/visible_name.h"

namespace btndim {
namespace {

constexpr char kSearchPattern[] = "*.tga";

// One entry, shielded: whatever goes wrong with it ends its line and the run goes on.
void ProcessEntry(const std::string& name) {
  try {
    ProcessFile(name);
  } catch (const std::exception&) {
    // Only running out of memory can throw here.
    ConsolePrint("Could not process the file: %s.\n", VisibleName(name).c_str());
  }
}

}  // namespace

int RunBatch() {
  // A hang-up or an interrupt ends the run between two files, never in the middle of a copy.
  const StopRequest stop;
  PrintBanner();

  std::optional<DirectorySearch> search = DirectorySearch::Start(kSearchPattern);
  std::optional<std::string> entry;
  if (search) entry = search->Next();
  if (!entry) {
    ConsoleWrite("No *.tga files in current directory!\n");
  } else {
    ConsoleWrite("\nListing of .tga files\n\n");
    for (; entry && !stop.pending(); entry = search->Next()) ProcessEntry(*entry);
  }
  search.reset();
  stop.HonourIfPending();

  WaitForKey();
  // A request that came just before the wait began.
  stop.HonourIfPending();
  return 0;
}

}  // namespace btndim
