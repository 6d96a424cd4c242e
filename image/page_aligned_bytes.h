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

// Gives the buffer back: kept for the thread's next one where it holds a whole icon and the
// thread keeps none yet, else freed.
struct PageAlignedDelete {
  void operator()(std::uint8_t* bytes) const noexcept;
  std::size_t size = 0;
};

using PageAlignedBytes = std::unique_ptr<std::uint8_t[], PageAlignedDelete>;

// Not zeroed. Throws std::bad_alloc as new does. A run makes one icon's buffer after another, on
// each thread that makes copies: each thread keeps the last one it let go of, up to a whole
// icon's size, and hands it out again. Without that, each new aligned buffer left holes in the
// heap that the copies' small records, which live until their group is named, then filled, and
// a run's heap kept growing (about 1 MiB at 20,000 icons on four threads).
PageAlignedBytes NewPageAlignedBytes(std::size_t size);

}  // namespace btndim

#endif  // BTNDIM_IMAGE_PAGE_ALIGNED_BYTES_H_
