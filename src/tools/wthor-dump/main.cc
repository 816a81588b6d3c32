// wthor-dump: lists and checks WTHOR game databases, player files and tournament files.
#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "dump/dump_run.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // Only the character set is taken from the locale: whether text goes out as UTF-8.
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const std::vector<std::string> args(argv + 1, argv + argc);
  return wthor_dump::RunWthorDump(args, std::cout, std::cerr, {utf8, isatty(STDOUT_FILENO) == 1});
}
