// How many threads a run may keep at work by default.
#pragma once

namespace wthorize {

// The processors this process may run on (its affinity mask), at least 1; the processors of the
// machine when the mask cannot be read. Does not throw.
unsigned DefaultJobs();

}  // namespace wthorize
