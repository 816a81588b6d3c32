// wthor-solve's run: reads the positions, solves them on the job threads, prints the results
// in input order.
#pragma once

#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace wthor_solve {

inline constexpr int ExitSuccess = 0;
inline constexpr int ExitFailure = 1;  // a bad line, an unreadable input, a failed output
inline constexpr int ExitUsage = 2;

// The whole program: `args` after the program name; `in` is read for "-" and when no file is
// named. Returns the exit status.
int RunWthorSolve(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                  std::ostream& err);

}  // namespace wthor_solve
