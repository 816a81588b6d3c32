// wthorize: converts the GGS archives (*.ggf) of the working directory into a WTHOR database.
#include "run/program.h"

int main() { return wthorize::RunWthorize(); }
