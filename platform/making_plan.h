#ifndef BTNDIM_PLATFORM_MAKING_PLAN_H_
#define BTNDIM_PLATFORM_MAKING_PLAN_H_

#include <cstddef>

namespace btndim {

// How the copies of the current folder are made in the least time, by the kind of file system
// that holds it, as measured on each (bench/durable_bench).
struct MakingPlan {
  // How many threads make copies at once, the run's own included.
  std::size_t threads = 1;
  // How many entries a group of copies holds at most: where each group costs a commit of the
  // whole file system or of its journal, the fewer groups the better.
  std::size_t group_entries = 256;
  // Whether a group's names are given, and its folder synced, on a thread of their own while the
  // next group is synced and the one after made, rather than on the run's thread between them.
  bool commit_apart = false;
};

// The plan for the current folder: one thread, groups of 256, named on the run's thread, on a kind
// not measured, or where the kind cannot be told.
[[nodiscard]] MakingPlan MakingPlanHere();

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_MAKING_PLAN_H_
