#include "platform/making_threads.h"

namespace btndim {

// Every copy starts under a temporary name here, and a kill may leave one at most.
std::size_t MakingThreadsHere() { return 1; }

}  // namespace btndim
