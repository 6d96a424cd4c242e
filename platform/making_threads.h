#ifndef BTNDIM_PLATFORM_MAKING_THREADS_H_
#define BTNDIM_PLATFORM_MAKING_THREADS_H_

#include <cstddef>

namespace btndim {

// How many threads make copies in the current folder at once for the least time, the run's own
// included: by the kind of file system that holds it, as measured on each (bench/durable_bench);
// 1 on a kind not measured, or where the kind cannot be told.
[[nodiscard]] std::size_t MakingThreadsHere();

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_MAKING_THREADS_H_
