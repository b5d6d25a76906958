#pragma once

// Internal to the planner: what a chosen mode keeps of the plan the fixed rules make.

#include "registration/reg_batch.h"
#include "registration/reg_mode.h"

namespace RegistrationPlanner {

// Only the applications of the mode's kinds; every song they leave out is reported once,
// with the reason of the first dropped application that held it.
RegPlan onlyKindsOf(RegMode mode, RegPlan planned);

}  // namespace RegistrationPlanner
