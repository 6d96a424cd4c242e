#include "platform/making_plan.h"

namespace btndim {

// Every copy starts under a temporary name here, and a kill may leave one at most.
MakingPlan MakingPlanHere() { return MakingPlan{}; }

}  // namespace btndim
