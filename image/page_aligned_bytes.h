#ifndef BTNDIM_IMAGE_PAGE_ALIGNED_BYTES_H_
#define BTNDIM_IMAGE_PAGE_ALIGNED_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace btndim {

// A file's bytes are held in buffers that start where a memory page does. Writing a file copies
// the buffer into the file's pages, which start on a page: from a buffer that starts a few bytes
// before a page boundary, as the heap may place one, every load of that copy seems to depend on
// a store just made 4 KiB away ("4K aliasing"), and the copy of a 16 KB icon takes three to four
// times as long. At the same offset in their pages the two never alias.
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
