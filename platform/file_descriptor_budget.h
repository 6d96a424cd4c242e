#ifndef BTNDIM_PLATFORM_FILE_DESCRIPTOR_BUDGET_H_
#define BTNDIM_PLATFORM_FILE_DESCRIPTOR_BUDGET_H_

#include <cstddef>

namespace btndim {

// How many more files this process may open now before the system refuses it (RLIMIT_NOFILE),
// at most `most`: what a group of open copies may take without starving the files it still has
// to open. `most` where the system sets no such limit.
[[nodiscard]] std::size_t SpareFileDescriptors(std::size_t most);

// Raises this process's open-file limit (RLIMIT_NOFILE) towards `wanted` descriptors, as far as
// the system's hard limit lets it: the default soft limit (1024 on Linux) is kept low only for
// programs that watch descriptors with select(), which this one never does.
void RaiseFileDescriptorLimit(std::size_t wanted);

// How many descriptors the platform's steps hold open at once beside the copies a run holds:
// the folder's search, the input being read, the look for an existing copy, the copy being
// made, and what syncing a group takes.
[[nodiscard]] std::size_t DescriptorsBesideCopies();

// What each more thread that makes copies holds open at once beside its copy: its input and the
// look for an existing copy.
inline constexpr std::size_t kDescriptorsEachMoreMaker = 2;

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_FILE_DESCRIPTOR_BUDGET_H_
