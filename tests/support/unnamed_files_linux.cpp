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
#include <cstdio>  // RENAME_NOREPLACE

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

// SECCOMP_RET_ERRNO with `error`.
constexpr unsigned Fail(int error) {
  return SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA);
}

// Where the low 32 bits of the system call's argument `index` lie.
constexpr unsigned ArgumentLow(unsigned index) {
  return static_cast<unsigned>(offsetof(seccomp_data, args) + index * sizeof(__u64) +
                               kLowWordOffset);
}

// A filter put together in a fixed array, so it takes no memory after fork().
class Filter {
 public:
  void Add(sock_filter instruction) {
    if (size_ < kCapacity) code_[size_++] = instruction;
  }
  // Fails the system call `number` with `error` if `bits` of its argument `argument` are set
  // (any call of it without an argument).
  void Refuse(int number, int error, int argument = -1, unsigned bits = 0) {
    if (error == 0) return;
    const auto call = static_cast<unsigned>(number);
    if (argument < 0) {
      Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 1));
      Add(BPF_STMT(BPF_RET | BPF_K, Fail(error)));
      return;
    }
    Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call, 0, 3));
    Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ArgumentLow(static_cast<unsigned>(argument))));
    Add(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bits, 0, 1));
    Add(BPF_STMT(BPF_RET | BPF_K, Fail(error)));
    // The number again, for the next test.
    Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  }
  bool full() const { return size_ == kCapacity; }
  sock_fprog program() { return {static_cast<unsigned short>(size_), code_}; }

 private:
  static constexpr std::size_t kCapacity = 32;
  sock_filter code_[kCapacity] = {};
  std::size_t size_ = 0;
};

}  // namespace

bool RefuseCalls(const Refusals& refusals) {
  if (kArchitecture == 0) return false;
  Filter filter;
  filter.Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  // Another architecture's calls pass.
  filter.Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArchitecture, 1, 0));
  filter.Add(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  filter.Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  // The C library's open() is the openat system call; its flags are the third argument, whose
  // low 32 bits hold O_TMPFILE's own bit.
  // O_TMPFILE includes O_DIRECTORY, which every opendir() sets too; only the other bit tells.
  filter.Refuse(__NR_openat, refusals.unnamed_files, 2, O_TMPFILE & ~O_DIRECTORY);
#ifdef __NR_renameat2
  filter.Refuse(__NR_renameat2, refusals.rename_without_replacing, 4, RENAME_NOREPLACE);
#endif
#ifdef __NR_link
  filter.Refuse(__NR_link, refusals.links);
#endif
  filter.Refuse(__NR_linkat, refusals.links);
  filter.Add(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  if (filter.full()) return false;
  const sock_fprog program = filter.program();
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
