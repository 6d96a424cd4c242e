#include "platform/making_threads.h"

#ifdef __linux__
#include <linux/magic.h>
#include <sys/statfs.h>
#endif

#include <algorithm>
#include <thread>

namespace btndim {

std::size_t MakingThreadsHere() {
#ifdef __linux__
  struct statfs info {};
  if (::statfs(".", &info) != 0) return 1;
  // 10,000 icons on loop images (bench/durable_bench): ext4 takes 0.59 s on one thread, 0.44 s on
  // four; xfs 0.61 s on one, 0.52 s on two and 0.68 s on four; btrfs 1.53 s on one and 1.46 s on
  // two; ext4 without a journal, whose syncs set the pace, neither gains nor loses (0.64 s, 0.62
  // s).
  std::size_t best = 1;
  switch (static_cast<unsigned long>(info.f_type)) {
    case EXT4_SUPER_MAGIC:
      best = 4;
      break;
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
      best = 2;
      break;
    default:
      break;
  }
  // No more than the processors that can run them.
  const unsigned processors = std::thread::hardware_concurrency();
  return processors == 0 ? 1 : std::min<std::size_t>(best, processors);
#else
  return 1;
#endif
}

}  // namespace btndim
