// What the conversion run shares with game reading for the whole run.
#pragma once

#include "io/files.h"
#include "wthor/player_table.h"

struct TConversion {
  PlayerTable Players;   // "???" first, then every name met
  TOutputFile Database;  // "GGS_2002.wtb", open from the start of the run to its end
};
