// The failures of file calls: the report's words for the operating system's reasons, and what a
// failure to read an input says of where it arose.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "io/decompress.h"
#include "io/failure.h"
#include "io/input_stream.h"
#include "run_fixture.h"

namespace {

using namespace wthorize;

TEST(Failure, OperatingSystemReasons) {
  EXPECT_EQ(OsReason(ENOENT), "File not found");
  EXPECT_EQ(OsReason(EACCES), "Access denied");
  EXPECT_EQ(OsReason(ENOSPC), "Disk full");
  EXPECT_EQ(OsReason(EMFILE), "Too many open files");
  EXPECT_EQ(OsReason(ENAMETOOLONG), "Invalid file name");
  EXPECT_EQ(OsReason(EIO), "Input/output error 5 (Input/output error)");
  // The message gets its full stop unless it has one or is empty.
  EXPECT_EQ(FailureReport(RunFailure(FailureKind::NumberConversion, "x", "done.")),
            "Number conversion failure in x.\r\ndone.\r\n");
  EXPECT_EQ(FailureReport(RunFailure(FailureKind::NumberConversion, "x", "")),
            "Number conversion failure in x.\r\n\r\n");
}

class InputFailureTest : public TempDirTest {};

// The failure that reading the whole input `path` ends with.
RunFailure FailureReading(const std::string& path, TCompression compression) {
  try {
    TInputStream stream = OpenInputStream(path, "the test", compression);
    while (!ReadNextBlock(stream, "the test").empty()) {
    }
  } catch (const RunFailure& failure) {
    return failure;
  }
  ADD_FAILURE() << path << " was read to its end";
  return RunFailure(FailureKind::InputOutput, "", "");
}

// Only an input that could not be opened is marked so (a run that passes over it says it could
// not be opened); one that fails after its open is not, whatever the reason.
TEST_F(InputFailureTest, OnlyAnInputThatCannotBeOpenedIsMarkedNotOpened) {
  ASSERT_EQ(mkdir(PathOf("dir.ggf").c_str(), 0777), 0);
  WriteFile("plain.ggf.gz", "not gzip at all");
  const struct {
    const char* Name;
    TCompression Compression;
    bool NotOpened;
    std::string Message;
  } cases[] = {
      {"missing.ggf", TCompression::None, true, "File not found"},
      {"dir.ggf", TCompression::None, true, "Not a regular file: it is a directory"},
      {"plain.ggf.gz", TCompression::Gzip, false, "Not in gzip format"},
  };
  for (const auto& c : cases) {
    const RunFailure failure = FailureReading(PathOf(c.Name), c.Compression);
    EXPECT_EQ(failure.NotOpened, c.NotOpened) << c.Name;
    EXPECT_EQ(failure.Message, c.Message) << c.Name;
  }
  // The open's failure keeps its own words, place and line for standard error.
  const RunFailure missing = FailureReading(PathOf("missing.ggf"), TCompression::None);
  EXPECT_EQ(missing.Where, "the test while opening \"" + PathOf("missing.ggf") + "\"");
  EXPECT_EQ(missing.Brief, "cannot open " + PathOf("missing.ggf") + ": No such file or directory");
}

}  // namespace
