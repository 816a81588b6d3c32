// wthor-solve: solves Othello endgame positions exactly.
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "solve_tool/solve_run.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return wthor_solve::RunWthorSolve(args, std::cin, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    // Pushes out the results still held in the buffer before the error line is written, so that
    // solutions found before memory ran out come first.
    std::cout.flush();
    std::cerr << "wthor-solve: out of memory for the transposition tables (fewer jobs?)\n";
    return wthor_solve::ExitFailure;
  }
}
