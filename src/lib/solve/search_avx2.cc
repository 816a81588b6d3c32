// The search for processors with AVX2, BMI and LZCNT (compiled with them; see search.h).
#define SEARCH_ROOT SearchRootAvx2
#include "solve/search_body.h"
