// wthor-dump: lists and checks WTHOR game databases, player files and tournament files.
#include <iostream>
#include <string>
#include <vector>

#include "dump/dump_run.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  return wthor_dump::RunWthorDump(args, std::cout, std::cerr);
}
