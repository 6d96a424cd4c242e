#include <fcntl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>

#include "platform/file_descriptor_budget.h"
#include "platform/group_sync_posix.h"

namespace btndim {

void RaiseFileDescriptorLimit(std::size_t wanted) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return;
  // Room for what the process holds already (its standard streams, a terminal), too.
  const auto target = static_cast<rlim_t>(wanted + 64);
  if (limit.rlim_cur >= target) return;
  limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? target : std::min(limit.rlim_max, target);
  // Refused, the limit stays as it was, and the groups take what it leaves.
  static_cast<void>(::setrlimit(RLIMIT_NOFILE, &limit));
}

std::size_t SpareFileDescriptors(std::size_t most) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return most;
  // Descriptors at or above the limit cannot be in use, and those below it are counted one by
  // one; a limit far above what a group takes needs no count.
  const auto below = static_cast<std::size_t>(limit.rlim_cur);
  if (below >= most + 4096) return most;
  std::size_t in_use = 0;
  for (std::size_t fd = 0; fd < below; ++fd) {
    if (::fcntl(static_cast<int>(fd), F_GETFD) != -1) ++in_use;
  }
  return std::min(most, below - std::min(below, in_use));
}

std::size_t DescriptorsBesideCopies() {
  // The search, the input, the look and the copy at hand; the folder's sync of the group being
  // committed; and, as a group is handed over or synced, the look for its file system's journal
  // or the read of what the system holds unwritten, one at a time.
  return 5 + std::max<std::size_t>(1, kGroupSyncDescriptors);
}

}  // namespace btndim
