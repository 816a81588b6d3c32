// wthorize: converts the GGS archives (*.ggf) of the working directory into a WTHOR database.
// Arguments are ignored.
#include "run/conversion_run.h"

int main() { return RunWthorize(); }
