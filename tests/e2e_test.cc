// The converter as its users run it: the built executable in a fresh directory of real files.
#include "run_fixture.h"

namespace {

class ConverterTest : public TempDirTest {};

TEST_F(ConverterTest, NoInputFile) {
  const TProgramResult result = RunWthorize();
  EXPECT_EQ(result.ExitStatus, 0);
  EXPECT_EQ(result.Stdout,
            "Analysing GGS databases (8x8 standard)\r\n"
            "Exporting #0 GGS games (8x8 standard) to WTHOR database\r\n"
            "0 of games have been exported\r\n");
  EXPECT_EQ(Hex(ReadFile("GGS_2002.wtb")), "14 02 01 01 00 00 00 00 00 00 D2 07 08 00 01 00");
  EXPECT_EQ(Hex(ReadFile("GGS.JOU")),
            "14 02 0C 14 00 00 00 00 01 00 00 00 00 00 00 00 "
            "3F 3F 3F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
}

}  // namespace
