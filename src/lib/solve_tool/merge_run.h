// wthor-solve --merge: solve caches of wthorize --solve-cache merged into one.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace wthor_solve {

// Merges files[1..] into files[0] (at least two names), a line per input on `out`:
// "IN.db: N positions, M new". A failure is one line on `err`. Returns the exit status.
int RunMerge(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

}  // namespace wthor_solve
