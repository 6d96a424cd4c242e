#ifndef BTNDIM_TESTS_SUPPORT_UNNAMED_FILES_H_
#define BTNDIM_TESTS_SUPPORT_UNNAMED_FILES_H_

namespace btndim::testing {

// From now on, and in every program this process starts, open() with O_TMPFILE fails with
// EOPNOTSUPP, as on a file system without unnamed files: the way the copies take then. A seccomp
// filter, which cannot be lifted: call it only in a child process. Async-signal-safe, so it may
// be called between fork() and execve(). False if the filter could not be installed (another
// processor architecture, seccomp unavailable, or not Linux).
bool RefuseUnnamedFiles();

// Whether RefuseUnnamedFiles() works here: tried in a child process of its own.
bool UnnamedFilesCanBeRefused();

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_UNNAMED_FILES_H_
