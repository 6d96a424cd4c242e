#ifndef BTNDIM_TESTS_SUPPORT_UNNAMED_FILES_H_
#define BTNDIM_TESTS_SUPPORT_UNNAMED_FILES_H_

#include <cerrno>

namespace btndim::testing {

// The calls a file system may lack, each with the error it refuses them with (0: not refused):
// open() with O_TMPFILE, renameat2() with RENAME_NOREPLACE, and link() and linkat().
struct Refusals {
  int unnamed_files = EOPNOTSUPP;
  int rename_without_replacing = 0;
  int links = 0;
};

// From now on, and in every program this process starts, the calls of `refusals` fail with
// their errors, as on a file system without them: the copies take the next way. A seccomp
// filter, which cannot be lifted: call it only in a child process. Async-signal-safe, so it may
// be called between fork() and execve(). False if the filter could not be installed (another
// processor architecture, seccomp unavailable, or not Linux).
bool RefuseCalls(const Refusals& refusals);

// RefuseCalls() with unnamed files alone refused, with EOPNOTSUPP.
inline bool RefuseUnnamedFiles() { return RefuseCalls(Refusals()); }

// Whether RefuseUnnamedFiles() works here: tried in a child process of its own.
bool UnnamedFilesCanBeRefused();

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_UNNAMED_FILES_H_
