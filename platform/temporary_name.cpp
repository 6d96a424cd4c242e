/*
 * Tells temporary names apart by process number and a shared atomic counter.
 */
#include "platform/temporary_name.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace btndim {

std::string NextTemporaryName(const std::string& folder_prefix, unsigned long process) {
  static std::atomic<unsigned> count{0};
  // Longest case: 8 + 20 + 1 + 10 + 4 = 43 characters, plus the zero.
  char name[64];
  static_cast<void>(std::snprintf(name, sizeof name, ".btndim-%lu-%u.tmp", process, count++));
  return folder_prefix + name;
}

}  // namespace btndim
