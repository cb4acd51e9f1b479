// The system metrics that scripts can ask for (op 114), as a classic Windows XP desktop with a
// Japanese system reports them.
#pragma once

#include "engine/engine.h"
#include "host/host_state.h"

namespace qelta {

// The metric of that index; 0 for indices the system does not know.
int32_t SystemMetric(Engine& e, int32_t index);

}  // namespace qelta
