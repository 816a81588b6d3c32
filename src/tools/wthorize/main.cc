// wthorize: converts the GGS archives (*.ggf) of the working directory into a WTHOR database.
#include <string>
#include <vector>

#include "run/program.h"

int main(int argc, char** argv) {
  return wthorize::RunWthorize(std::vector<std::string>(argv + 1, argv + argc));
}
