// The search for every processor.
#define SEARCH_ROOT SearchRoot
#include "solve/search_body.h"
