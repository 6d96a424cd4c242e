#include "tests/support/unnamed_files.h"

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace btndim::testing {
namespace {

#if defined(__x86_64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__i386__)
constexpr unsigned kArchitecture = AUDIT_ARCH_I386;
#elif defined(__aarch64__)
constexpr unsigned kArchitecture = AUDIT_ARCH_AARCH64;
#elif defined(__arm__)
constexpr unsigned kArchitecture = AUDIT_ARCH_ARM;
#elif defined(__s390x__)
constexpr unsigned kArchitecture = AUDIT_ARCH_S390X;
#else
constexpr unsigned kArchitecture = 0;
#endif

// Where the low 32 bits of a 64-bit argument lie in seccomp_data.
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
constexpr std::size_t kLowWordOffset = 4;
#else
constexpr std::size_t kLowWordOffset = 0;
#endif

}  // namespace

bool RefuseUnnamedFiles() {
  if (kArchitecture == 0) return false;
  // The C library's open() is the openat system call; its flags are the third argument, whose
  // low 32 bits hold O_TMPFILE's own bit.
  // O_TMPFILE includes O_DIRECTORY, which every opendir() sets too; only the other bit tells.
  constexpr unsigned kTmpfileBit = O_TMPFILE & ~O_DIRECTORY;
  const auto flags_low =
      static_cast<unsigned>(offsetof(seccomp_data, args) + 2 * sizeof(__u64) + kLowWordOffset);
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 0, 5),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flags_low),
      BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kTmpfileBit, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EOPNOTSUPP & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool UnnamedFilesCanBeRefused() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(RefuseUnnamedFiles() ? 0 : 1);
  int status = 0;
  return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

}  // namespace btndim::testing
