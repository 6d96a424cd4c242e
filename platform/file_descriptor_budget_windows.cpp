#include <cstddef>

#include "platform/file_descriptor_budget.h"

namespace btndim {

// Windows limits a process's handles only by its memory.
void RaiseFileDescriptorLimit(std::size_t /*wanted*/) {}
std::size_t SpareFileDescriptors(std::size_t most) { return most; }

// The search, the input, the look and the copy at hand; a folder takes no handle to sync.
std::size_t DescriptorsBesideCopies() { return 4; }

}  // namespace btndim
