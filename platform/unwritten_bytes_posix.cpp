#include "platform/unwritten_bytes_posix.h"

#include <fcntl.h>

#include <cstring>

#include "platform/fd_io_posix.h"
#include "platform/unique_fd_posix.h"

namespace btndim {
namespace {

// The figure of the line that starts with `label` in `text`, in kB as the kernel gives it.
std::optional<std::uint64_t> KilobytesOf(const char* text, const char* label) {
  const std::size_t length = std::strlen(label);
  for (const char* line = text; *line != '\0';) {
    if (std::strncmp(line, label, length) == 0) {
      const char* digit = line + length;
      while (*digit == ' ') ++digit;
      if (*digit < '0' || *digit > '9') return std::nullopt;
      std::uint64_t kilobytes = 0;
      for (; *digit >= '0' && *digit <= '9'; ++digit) {
        // A figure that does not fit is as good as none.
        if (kilobytes > (UINT64_MAX >> 10) / 10) return std::nullopt;
        kilobytes = kilobytes * 10 + static_cast<std::uint64_t>(*digit - '0');
      }
      return kilobytes;
    }
    const char* end = std::strchr(line, '\n');
    if (end == nullptr) break;
    line = end + 1;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::uint64_t> UnwrittenBytes(const char* meminfo) {
  const UniqueFd file(::open(meminfo, O_RDONLY | O_CLOEXEC));
  if (!file.valid()) return std::nullopt;
  // The two figures come in the first twenty lines or so; the whole text is under 2 KiB.
  char text[8192];
  const std::optional<std::size_t> filled = ReadFull(file.get(), text, sizeof text - 1);
  if (!filled) return std::nullopt;
  text[*filled] = '\0';
  const std::optional<std::uint64_t> dirty = KilobytesOf(text, "Dirty:");
  const std::optional<std::uint64_t> writeback = KilobytesOf(text, "Writeback:");
  if (!dirty || !writeback || *dirty > (UINT64_MAX >> 11) || *writeback > (UINT64_MAX >> 11)) {
    return std::nullopt;
  }
  return (*dirty + *writeback) << 10;
}

}  // namespace btndim
