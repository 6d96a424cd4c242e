#ifndef BTNDIM_PLATFORM_UNWRITTEN_BYTES_POSIX_H_
#define BTNDIM_PLATFORM_UNWRITTEN_BYTES_POSIX_H_

#include <cstdint>
#include <optional>

namespace btndim {

// How many bytes the whole system holds written but not yet on the disk, as the kernel's memory
// figures in `meminfo` (Linux: /proc/meminfo) give them: the pages waiting to be written
// ("Dirty:") and those being written ("Writeback:"). Nothing where the figures cannot be read,
// or on a system without them. Read into a buffer of its own, so it takes no memory.
[[nodiscard]] std::optional<std::uint64_t> UnwrittenBytes(const char* meminfo);

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_UNWRITTEN_BYTES_POSIX_H_
