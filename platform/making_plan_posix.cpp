#include "platform/making_plan.h"

#include <sys/stat.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/statfs.h>
#endif

#include <algorithm>
#include <thread>

#include "platform/group_sync_posix.h"

namespace btndim {

MakingPlan MakingPlanHere() {
  MakingPlan plan;
#ifdef __linux__
  struct statfs info {};
  if (::statfs(".", &info) != 0) return plan;
  // 10,000 icons on loop images (durable_bench, medians of 3): ext4 0.59 s on one thread, 0.44 s
  // on four; xfs 1.17 s on one, 0.88 s on two, 0.74 s on four, 0.75 s on eight; btrfs 1.31 s on
  // two, 1.25 s on four, 1.21 s on eight; ext4 without a journal, whose syncs set the pace,
  // neither gains nor loses. Groups of 1024 where a quiet system syncs the whole file system for
  // each: btrfs 1.55 s before, 1.17 s after; ext4 without a journal 0.62 s, 0.46 s; and on xfs,
  // whose every group costs a journal commit: 0.74 s, 0.68 s. Groups named on a thread of their
  // own rather than the run's: btrfs 1.10 s, 0.99 s; ext4 without a journal 0.45 s, 0.44 s; ext4
  // 0.41 s, 0.40 s; xfs 0.69 s, 0.70 s, within its spread.
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC: {
      plan.threads = 4;
      plan.commit_apart = true;
      struct stat folder {};
      if (::stat(".", &folder) == 0 && !Ext4HasJournal(folder.st_dev, "/sys")) {
        plan.group_entries = 1024;
      }
      break;
    }
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
      plan.threads = 4;
      plan.group_entries = 1024;
      plan.commit_apart = true;
      break;
    default:
      break;
  }
  // No more than the processors that can run them.
  const unsigned processors = std::thread::hardware_concurrency();
  plan.threads = processors == 0 ? 1 : std::min<std::size_t>(plan.threads, processors);
#endif
  return plan;
}

}  // namespace btndim
