#ifndef BTNDIM_IMAGE_PAGE_ALIGNED_BYTES_H_
#define BTNDIM_IMAGE_PAGE_ALIGNED_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace btndim {

// A file's bytes are held in buffers that start where a memory page does. Writing a file copies
// the buffer into the file's pages, which start on a page. Processors that guess whether a load
// depends on an earlier store from the low 12 bits of their addresses ("4K aliasing") stall on
// every load of that copy when the buffer starts a few bytes before a page boundary, as the heap
// may place one: on one x86-64 machine the copy of a 16 KB icon took three to four times as
// long, on another no longer (bench/write_offset_bench shows which). At the same offset in their
// pages the two never alias.
inline constexpr std::align_val_t kPageAlignment{4096};

struct PageAlignedDelete {
  void operator()(std::uint8_t* bytes) const noexcept {
    ::operator delete[](bytes, kPageAlignment);
  }
};

using PageAlignedBytes = std::unique_ptr<std::uint8_t[], PageAlignedDelete>;

// Not zeroed. Throws std::bad_alloc as new does.
inline PageAlignedBytes NewPageAlignedBytes(std::size_t size) {
  return PageAlignedBytes(new (kPageAlignment) std::uint8_t[size]);
}

}  // namespace btndim

#endif  // BTNDIM_IMAGE_PAGE_ALIGNED_BYTES_H_
