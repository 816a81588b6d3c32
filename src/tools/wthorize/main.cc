// wthorize: converts the GGS archives (*.ggf) of the working directory into a WTHOR database.
#include <malloc.h>

#include <string>
#include <vector>

#include "run/program.h"

int main(int argc, char** argv) {
#ifdef M_ARENA_MAX
  // glibc gives each thread that allocates an arena of its own, up to eight a core, and what a
  // thread frees stays resident in its arena. With many jobs the blocks of the decoders and the
  // scan, freed on one thread and taken again on another, then add up far beyond the run's
  // memory bound (`-z` over bzip2 and xz archives with 32 jobs: 82 MiB, against 49 MiB with two
  // arenas). Two arenas measure as fast: the hot paths allocate little.
  mallopt(M_ARENA_MAX, 2);
#endif
  return wthorize::RunWthorize(std::vector<std::string>(argv + 1, argv + argc));
}
