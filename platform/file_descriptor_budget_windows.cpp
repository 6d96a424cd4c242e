#include <cstddef>

#include "platform/file_descriptor_budget.h"

namespace btndim {

// Windows limits a process's handles only by its memory.
std::size_t SpareFileDescriptors(std::size_t most) { return most; }

}  // namespace btndim
