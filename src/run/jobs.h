// How many threads read games by default.
#pragma once

namespace wthorize {

// The processors this process may run on (its affinity mask), at least 1.
unsigned DefaultJobs();

}  // namespace wthorize
