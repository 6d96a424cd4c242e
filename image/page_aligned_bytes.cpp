#include "image/page_aligned_bytes.h"

#include "image/size_limit.h"

namespace btndim {
namespace {

// The largest buffer a thread keeps: a whole icon at the size limit, as read at once.
constexpr std::size_t kKeptBytes = kLargestUsualIconBytes;

// The buffer a thread keeps for its next one, freed as the thread ends.
struct KeptBuffer {
  KeptBuffer() = default;
  KeptBuffer(const KeptBuffer&) = delete;
  KeptBuffer& operator=(const KeptBuffer&) = delete;
  ~KeptBuffer() {
    if (bytes != nullptr) ::operator delete[](bytes, kPageAlignment);
  }
  std::uint8_t* bytes = nullptr;
  std::size_t size = 0;
};

thread_local KeptBuffer t_kept;

}  // namespace

void PageAlignedDelete::operator()(std::uint8_t* bytes) const noexcept {
  if (t_kept.bytes == nullptr && size <= kKeptBytes) {
    t_kept.bytes = bytes;
    t_kept.size = size;
    return;
  }
  ::operator delete[](bytes, kPageAlignment);
}

PageAlignedBytes NewPageAlignedBytes(std::size_t size) {
  if (t_kept.bytes != nullptr && t_kept.size >= size) {
    PageAlignedBytes kept(t_kept.bytes, PageAlignedDelete{t_kept.size});
    t_kept.bytes = nullptr;
    return kept;
  }
  return PageAlignedBytes(new (kPageAlignment) std::uint8_t[size], PageAlignedDelete{size});
}

}  // namespace btndim
