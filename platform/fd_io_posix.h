#ifndef BTNDIM_PLATFORM_FD_IO_POSIX_H_
#define BTNDIM_PLATFORM_FD_IO_POSIX_H_

#include <cstddef>
#include <optional>

namespace btndim {

// Writes all `count` bytes to `fd`, retrying interrupted and short writes. False on any error.
[[nodiscard]] bool WriteAll(int fd, const void* data, std::size_t count);

// Reads up to `count` bytes from `fd`, retrying interrupted and short reads; fewer only at the end
// of the file. Returns the number read, or nothing on a read error.
[[nodiscard]] std::optional<std::size_t> ReadFull(int fd, void* buffer, std::size_t count);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_FD_IO_POSIX_H_
