#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "games.h"
#include "io/bzip2_blocks.h"
#include "io/decoding_ahead.h"
#include "io/decompress.h"
#include "io/failure.h"
#include "io/gzip_parallel.h"
#include "io/input_stream.h"
#include "io/inputs_ahead.h"
#include "io/stream_decoding.h"
#include "run_fixture.h"
#include "support/compressors.h"

namespace {

using namespace wthorize;

using namespace std::string_literals;
using wthorize::TCompression;

constexpr std::string_view kWhere = "ScanGgfFile while reading \"x.ggf.gz\"";
constexpr size_t kMiB = size_t(1) << 20;

std::string FormatName(TCompression kind) {
  return kind == TCompression::Gzip ? "gzip" : kind == TCompression::Bzip2 ? "bzip2" : "xz";
}

}  // namespace

namespace wthorize {
void PrintTo(TCompression kind, std::ostream* out) { *out << FormatName(kind); }
}  // namespace wthorize

namespace {

// The fixtures are compressed by the same libraries, each in one call (bzip2 in blocks of
// 100 kB, so that several MiB make many blocks).
std::string Compress(TCompression kind, std::string_view data) {
  return kind == TCompression::Gzip    ? Gzip(data, 6)
         : kind == TCompression::Bzip2 ? Bzip2(data, 1)
                                       : Xz(data, 1);
}

// GGF-like game lines, a line of 1.5 MiB, random bytes (all 256 values, LF and Ctrl-Z among
// them), more lines: about 4.5 MiB.
std::string LargeText() {
  std::mt19937 random(2024);
  auto lines = [&](std::string& text, size_t size) {
    while (text.size() < size) {
      text += "(;GM[Othello]PC[GGS/os]DT[2003.05.07_12:00:00.GMT]PB[player" +
              std::to_string(random() % 500) + "]PW[player" + std::to_string(random() % 500) +
              "]TY[8]RE[+" + std::to_string(random() % 64) + ".000]";
      for (int move = 0; move < 60; ++move) {
        text += move % 2 ? "W[" : "B[";
        text += char('a' + random() % 8);
        text += char('1' + random() % 8);
        text += "//" + std::to_string(random() % 100) + "." + std::to_string(random() % 100) + "]";
      }
      text += ";)\n";
    }
  };
  std::string text;
  lines(text, 2 * kMiB + 512 * 1024);
  const size_t longLine = text.size() + 3 * kMiB / 2;
  while (text.size() < longLine) text += "B[d3//1.5]W[c5//0.2]";
  text += '\n';
  for (int i = 0; i < 256 * 1024; ++i) text += char(random());
  lines(text, text.size() + 256 * 1024);
  return text;
}

const std::string& Large() {
  static const std::string text = LargeText();
  return text;
}

// Small enough for feeding one byte at a time, and still several blocks of each format.
std::string Small() { return Large().substr(2 * kMiB + 400 * 1024, 200 * 1024); }

// How the caller hands over the file: raw blocks of these sizes in turn, decoded blocks of
// `OutCapacity`, as the converter's reading loop does with 1 MiB each.
struct TFeeding {
  std::vector<size_t> RawSizes;
  size_t OutCapacity;
};

std::string Decode(TCompression kind, std::string_view file, const TFeeding& feeding) {
  wthorize::TDecompressor decompressor = wthorize::StartDecompressor(kind, kWhere);
  std::string decoded;
  std::vector<char> out(feeding.OutCapacity);
  for (size_t at = 0, block = 0; at < file.size(); ++block) {
    const size_t size =
        std::min(feeding.RawSizes[block % feeding.RawSizes.size()], file.size() - at);
    std::string_view input = file.substr(at, size);
    at += size;
    size_t produced;
    do {
      produced = wthorize::Decompress(decompressor, input, out.data(), out.size(), kWhere);
      decoded.append(out.data(), produced);
    } while (produced == out.size());
    // A short block promises that nothing is pending: the caller reads on at once.
    if (!input.empty()) ADD_FAILURE() << input.size() << " bytes left of a raw block";
  }
  wthorize::FinishDecompressing(decompressor, kWhere);
  return decoded;
}

// The message of the failure, or "" when the file decodes.
std::string FailureOf(TCompression kind, std::string_view file, const TFeeding& feeding) {
  try {
    Decode(kind, file, feeding);
  } catch (const RunFailure& failure) {
    EXPECT_EQ(failure.Kind, FailureKind::InputOutput);
    EXPECT_EQ(failure.Where, kWhere);
    return failure.Message;
  }
  return "";
}

const TFeeding kWholeMiBs{{kMiB}, kMiB};
const TFeeding kMixedSizes{{1, 2, 3, 4093, 65537, kMiB, 7}, 65536 - 5};

static_assert(!std::is_copy_constructible_v<wthorize::TDecompressor>);
static_assert(std::is_nothrow_move_constructible_v<wthorize::TDecompressor>);

class Decompression : public ::testing::TestWithParam<TCompression> {
 protected:
  TCompression Kind = GetParam();
  std::string Damaged(std::string_view detail) const {
    return "Damaged " + FormatName(Kind) + " stream" +
           (detail.empty() ? "" : " (" + std::string(detail) + ")");
  }
  std::string Truncated() const { return "Truncated " + FormatName(Kind) + " stream"; }
};

TEST_P(Decompression, RoundTripsInBlocksOfAnySize) {
  const struct {
    TFeeding Feeding;
    bool LargeToo;  // one byte at a time only over the small samples: millions of calls else
  } feedings[] = {
      {kWholeMiBs, true},
      {kMixedSizes, true},
      {{{SIZE_MAX}, 3 * kMiB}, true},  // the whole file as one block
      {{{1}, kMiB}, false},
      {{{kMiB}, 1}, false},
      {{{1, 5, 2}, 3}, false},
  };
  const std::string samples[] = {"", "\n", "x", Small(), Large()};
  for (const std::string& sample : samples) {
    const std::string packed = Compress(Kind, sample);
    for (const auto& f : feedings) {
      if (sample.size() > kMiB && !f.LargeToo) continue;
      SCOPED_TRACE("sample of " + std::to_string(sample.size()) + " bytes, raw blocks of " +
                   std::to_string(f.Feeding.RawSizes[0]) + ", out " +
                   std::to_string(f.Feeding.OutCapacity));
      const std::string decoded = Decode(Kind, packed, f.Feeding);
      EXPECT_EQ(decoded.size(), sample.size());
      EXPECT_TRUE(decoded == sample);
    }
  }
}

TEST_P(Decompression, ConcatenatedStreamsDecodeAsOne) {
  const std::string parts[] = {"first\n", "", Small(), "", "last line without LF"};
  std::string whole, packed;
  for (const std::string& part : parts) {
    whole += part;
    packed += Compress(Kind, part);
  }
  for (const TFeeding& feeding : {kWholeMiBs, kMixedSizes, TFeeding{{1}, 4096}}) {
    EXPECT_TRUE(Decode(Kind, packed, feeding) == whole);
  }
}

// The state stays valid when its owner moves: the libraries point back into it.
TEST_P(Decompression, ContinuesAfterAMove) {
  const std::string sample = Small();
  const std::string packed = Compress(Kind, sample);
  std::vector<char> out(sample.size() + 1);
  wthorize::TDecompressor first = wthorize::StartDecompressor(Kind, kWhere);
  std::string_view input = std::string_view(packed).substr(0, packed.size() / 2);
  size_t produced = wthorize::Decompress(first, input, out.data(), out.size(), kWhere);
  wthorize::TDecompressor second = std::move(first);
  input = std::string_view(packed).substr(packed.size() / 2);
  produced +=
      wthorize::Decompress(second, input, out.data() + produced, out.size() - produced, kWhere);
  wthorize::FinishDecompressing(second, kWhere);
  EXPECT_TRUE(std::string_view(out.data(), produced) == sample);
}

TEST_P(Decompression, TruncatedStreamFails) {
  const std::string first = Compress(Kind, Small());
  const std::string packed = first + Compress(Kind, "second stream\n");
  const size_t cuts[] = {0,
                         1,
                         2,
                         5,
                         11,
                         first.size() / 2,
                         first.size() - 1,
                         first.size() + 1,
                         packed.size() - 4,
                         packed.size() - 1};
  for (const size_t cut : cuts) {
    for (const TFeeding& feeding : {kWholeMiBs, kMixedSizes}) {
      EXPECT_EQ(FailureOf(Kind, std::string_view(packed).substr(0, cut), feeding), Truncated())
          << "cut at " << cut << " of " << packed.size();
    }
  }
  // Cut between the streams, the file is whole.
  EXPECT_EQ(FailureOf(Kind, std::string_view(packed).substr(0, first.size()), kWholeMiBs), "");
}

TEST_P(Decompression, CorruptedByteFails) {
  const std::string sample = Large();
  std::string packed = Compress(Kind, sample);
  for (const size_t at : {packed.size() / 4, packed.size() / 2, packed.size() * 3 / 4}) {
    std::string damaged = packed;
    damaged[at] = char(damaged[at] ^ 0x10);
    EXPECT_EQ(FailureOf(Kind, damaged, kWholeMiBs).rfind(Damaged(""), 0), 0u) << "at " << at;
  }
}

TEST_P(Decompression, BytesAfterTheLastStreamFail) {
  const std::string packed = Compress(Kind, Small());
  const std::string signatureStart = Compress(Kind, "").substr(0, 1);
  const struct {
    std::string After;
    std::string Message;
  } cases[] = {
      {"x", Damaged("trailing garbage")},
      {"garbage that runs on and on\n", Damaged("trailing garbage")},
      {signatureStart + "garbage", Damaged("trailing garbage")},
      {Kind == TCompression::Xz ? "\0\0\0\0x"s : "\0"s, Damaged("trailing garbage")},
      {Kind == TCompression::Xz ? "\0\0\0"s : "\0\0\0\0"s,
       Kind == TCompression::Xz ? Damaged("bad stream padding") : Damaged("trailing garbage")},
      {signatureStart, Truncated()},
  };
  for (const auto& c : cases) {
    for (const TFeeding& feeding : {kWholeMiBs, TFeeding{{1}, kMiB}}) {
      EXPECT_EQ(FailureOf(Kind, packed + c.After, feeding), c.Message) << Quoted(c.After);
    }
  }
}

TEST_P(Decompression, AFileOfAnotherFormatFails) {
  const std::string expected = "Not in " + FormatName(Kind) + " format";
  for (const TCompression other : {TCompression::Gzip, TCompression::Bzip2, TCompression::Xz}) {
    if (other == Kind) continue;
    EXPECT_EQ(FailureOf(Kind, Compress(other, Small()), kWholeMiBs), expected);
  }
  EXPECT_EQ(FailureOf(Kind, "(;GM[Othello]PB[a]PW[b];)\n", kWholeMiBs), expected);
}

std::string TestName(const ::testing::TestParamInfo<TCompression>& test) {
  return FormatName(test.param);
}

INSTANTIATE_TEST_SUITE_P(Formats, Decompression,
                         ::testing::Values(TCompression::Gzip, TCompression::Bzip2,
                                           TCompression::Xz),
                         TestName);

// Damage at known places gives the library's own reason.
TEST(DecompressionDamage, AtKnownPlacesGivesTheLibrarysReason) {
  const std::string sample = Small();
  const struct {
    TCompression Kind;
    ptrdiff_t At;  // from the end when negative
    char Byte;
    std::string Message;
  } cases[] = {
      {TCompression::Gzip, 2, 7, "Damaged gzip stream (unknown compression method)"},
      {TCompression::Gzip, -8, 0, "Damaged gzip stream (incorrect data check)"},
      {TCompression::Gzip, -1, 1, "Damaged gzip stream (incorrect length check)"},
      {TCompression::Gzip, 10, char(0xff), "Damaged gzip stream (invalid block type)"},
      {TCompression::Bzip2, 3, '0', "Damaged bzip2 stream (bad header)"},
      {TCompression::Bzip2, 4, 0, "Damaged bzip2 stream"},
      {TCompression::Xz, 7, 0x7f, "Damaged xz stream"},
      {TCompression::Xz, -1, 'z', "Damaged xz stream"},
  };
  for (const auto& c : cases) {
    std::string packed = Compress(c.Kind, sample);
    packed[size_t(c.At < 0 ? ptrdiff_t(packed.size()) + c.At : c.At)] = c.Byte;
    EXPECT_EQ(FailureOf(c.Kind, packed, kWholeMiBs), c.Message) << c.At;
  }
}

// --- decoding ahead on threads, against the plain decoding ------------------------------------

struct TOutcome {
  std::string Bytes;
  std::string Where, Message;  // of the failure; empty when the file decoded
  bool operator==(const TOutcome&) const = default;
};

constexpr std::string_view kReadWhere = "ScanGgfFile";

TOutcome DecodeFilePlainly(const std::string& path, TCompression kind) {
  TOutcome outcome;
  TInputFile file = OpenInputFile(path, kReadWhere);
  try {
    TStreamDecoding decoding = StartStreamDecoding(file, kind, kReadWhere, kMiB);
    std::vector<char> out(kMiB);
    while (const size_t size = DecodeStreamBlock(decoding, out.data(), out.size()))
      outcome.Bytes.append(out.data(), size);
  } catch (const RunFailure& failure) {
    outcome.Where = failure.Where;
    outcome.Message = failure.Message;
  }
  return outcome;
}

// What `source` hands out until its end, or once it has handed out `stopAfter` bytes, and its
// failure. `change` is called after the first block, while the file is read.
TOutcome Drained(TDecodedSource& source, size_t stopAfter = SIZE_MAX,
                 const std::function<void()>& change = {}) {
  TOutcome outcome;
  try {
    for (std::string_view block;
         outcome.Bytes.size() < stopAfter && !(block = source.Next()).empty();) {
      if (outcome.Bytes.empty() && change) change();
      outcome.Bytes += block;
    }
    source.Close(kReadWhere);
  } catch (const RunFailure& failure) {
    outcome.Where = failure.Where;
    outcome.Message = failure.Message;
  }
  return outcome;
}

TOutcome DecodeFileAhead(const std::string& path, TCompression kind, unsigned threads,
                         size_t stopAfter = SIZE_MAX) {
  std::unique_ptr<TDecodedSource> source =
      StartDecodingAhead(OpenInputFile(path, kReadWhere), kind, kReadWhere, threads);
  return Drained(*source, stopAfter);
}

// A gzip file decoded from checkpoints, in its turn at once (the scan still going) or only
// once the scan has ended. `change` is called after the first block, while the file is read.
TOutcome DecodeFileFromCheckpoints(const std::string& path, const TGzipParallelShape& shape,
                                   unsigned workers, const std::function<void()>& change = {}) {
  std::unique_ptr<TDecodedSource> source =
      StartGzipParallel(OpenInputFile(path, kReadWhere), kReadWhere, workers, shape);
  return Drained(*source, SIZE_MAX, change);
}

// Checkpoints close together, parts in small pieces, few of them held: many parts at once and
// the reader's part moving on through full pieces; windows for a few parts only, the rest one
// long part; so few checkpoints allowed that the scan gives up.
const TGzipParallelShape kCheckpointShapes[] = {
    {.Spacing = 16 << 10, .Piece = 1000, .Pieces = 3, .Windows = 1000, .Checkpoints = 100000},
    {.Spacing = 64 << 10, .Piece = 64 << 10, .Pieces = 8, .Windows = 4, .Checkpoints = 100000,
     .TurnAwaitsScan = true},
    {.Spacing = 256 << 10, .Piece = 4096, .Pieces = 64, .Windows = 100, .Checkpoints = 5}};

class ParallelDecoding : public TempDirTest {
 protected:
  // Decodes `packed` plainly and ahead with several thread counts (gzip also from checkpoints,
  // in several shapes): the same bytes, or the same failure at the same place. Returns the
  // plain outcome.
  TOutcome ExpectAlike(TCompression kind, const std::string& packed, std::string_view label) {
    WriteFile("x.ggf", packed);
    const TOutcome plain = DecodeFilePlainly(PathOf("x.ggf"), kind);
    auto expect = [&](const TOutcome& ahead, const std::string& how) {
      EXPECT_EQ(ahead.Where, plain.Where) << label << how;
      EXPECT_EQ(ahead.Message, plain.Message) << label << how;
      // Also before a failure: what the reader was given is what the plain decoding gave it.
      EXPECT_EQ(ahead.Bytes.size(), plain.Bytes.size()) << label << how;
      EXPECT_TRUE(ahead.Bytes == plain.Bytes) << label << how;
    };
    for (const unsigned threads : {2u, 16u})
      expect(DecodeFileAhead(PathOf("x.ggf"), kind, threads),
             " with " + std::to_string(threads) + " threads");
    if (kind != TCompression::Gzip) return plain;
    for (size_t shape = 0; shape < std::size(kCheckpointShapes); ++shape)
      for (const unsigned workers : {1u, 3u})
        expect(DecodeFileFromCheckpoints(PathOf("x.ggf"), kCheckpointShapes[shape], workers),
               " from checkpoints, shape " + std::to_string(shape) + ", " +
                   std::to_string(workers) + " workers");
    return plain;
  }
};

TEST_F(ParallelDecoding, GivesThePlainBytesAndFailures) {
  const std::string small = Small(), large = Large();
  for (const TCompression kind : {TCompression::Gzip, TCompression::Bzip2, TCompression::Xz}) {
    SCOPED_TRACE(FormatName(kind));
    auto pack = [&](std::string_view data) {
      return kind == TCompression::Bzip2 ? Bzip2(data, 1)
             : kind == TCompression::Xz  ? XzInBlocks(data, 256 * 1024)
                                         : Compress(kind, data);
    };
    const std::string whole = pack(large);
    const std::string concatenated = pack("first\n") + pack("") + pack(small) + pack("last");
    const TOutcome decoded = ExpectAlike(kind, whole, "whole");
    EXPECT_TRUE(decoded.Message.empty() && decoded.Bytes == large);
    EXPECT_TRUE(ExpectAlike(kind, concatenated, "concatenated").Bytes ==
                "first\n" + small + "last");
    EXPECT_TRUE(ExpectAlike(kind, pack(""), "empty stream").Bytes.empty());
    EXPECT_EQ(ExpectAlike(kind, "", "empty file").Message,
              "Truncated " + FormatName(kind) + " stream");
    EXPECT_EQ(ExpectAlike(kind, small, "another format").Message,
              "Not in " + FormatName(kind) + " format");
    for (const size_t cut : {size_t(3), whole.size() / 3, whole.size() - 1})
      EXPECT_EQ(ExpectAlike(kind, whole.substr(0, cut), "cut").Message,
                "Truncated " + FormatName(kind) + " stream")
          << cut;
    EXPECT_EQ(ExpectAlike(kind, whole + "garbage", "garbage").Message,
              "Damaged " + FormatName(kind) + " stream (trailing garbage)");
    for (const size_t at : {whole.size() / 5, whole.size() / 2, whole.size() * 9 / 10}) {
      std::string damaged = whole;
      damaged[at] = char(damaged[at] ^ 0x04);
      EXPECT_EQ(ExpectAlike(kind, damaged, "damaged").Message.rfind("Damaged ", 0), 0u) << at;
    }
  }
}

// The bzip2 cases that only block cutting meets: streams of every level, a block that decodes
// to far more than its slot holds, a stream CRC that does not match its blocks', a header of
// no level, and many small streams one after the other (as pbzip2 writes them).
TEST_F(ParallelDecoding, Bzip2BlocksOfEveryShape) {
  const std::string small = Small();
  for (const int level : {1, 5, 9})
    ExpectAlike(TCompression::Bzip2, Bzip2(Large(), level), "level");
  const std::string runs = std::string(3 * kMiB, 'a') + small + std::string(2 * kMiB, '\n');
  EXPECT_TRUE(ExpectAlike(TCompression::Bzip2, Bzip2(runs, 1), "runs").Bytes == runs);
  std::string streams, expected;
  for (size_t at = 0; at < small.size(); at += 7000) {
    streams += Bzip2(small.substr(at, 7000), 1 + int(at % 9));
    expected += small.substr(at, 7000);
  }
  EXPECT_TRUE(ExpectAlike(TCompression::Bzip2, streams, "streams").Bytes == expected);
  std::string badCrc = Bzip2(small, 1);
  badCrc[badCrc.size() - 2] = char(badCrc[badCrc.size() - 2] ^ 0x01);
  EXPECT_EQ(ExpectAlike(TCompression::Bzip2, badCrc, "stream CRC").Message.rfind("Damaged", 0), 0u);
  std::string noLevel = Bzip2(small, 1) + Bzip2(small, 1);
  noLevel[noLevel.size() / 2 + 3] = '0';
  ExpectAlike(TCompression::Bzip2, noLevel, "bad header");
}

// The checkpoints' gzip cases: many members (empty ones among them) with checkpoints inside
// them, a member whose CRC or size in its trailer does not match its bytes, and a file that
// changes under the parts' reading after the scan: the parts' own CRC check sends the plain
// decoding over it, past the blocks handed out, which then meets the change as one job does.
TEST_F(ParallelDecoding, GzipFromCheckpointsAsThePlainDecoding) {
  const std::string large = Large();
  std::string members, expected;
  for (size_t at = 0, i = 0; at < large.size(); ++i) {
    const size_t size = std::min(large.size() - at, size_t{100000} * (i % 7));
    members += Gzip(large.substr(at, size), 1 + int(i % 9));
    expected += large.substr(at, size);
    at += size;
  }
  EXPECT_TRUE(ExpectAlike(TCompression::Gzip, members, "members").Bytes == expected);
  const std::string one = Gzip(Small(), 6), two = Gzip(large, 6);
  for (const size_t trailer : {size_t(8), size_t(4), size_t(1)}) {  // CRC, size
    std::string wrong = one + two + one;
    const size_t at = one.size() + two.size() - trailer;
    wrong[at] = char(wrong[at] ^ 0x10);
    EXPECT_EQ(ExpectAlike(TCompression::Gzip, wrong, "trailer").Message.rfind("Damaged gzip", 0),
              0u)
        << trailer;
  }
  WriteFile("x.ggf", two);
  const std::string path = PathOf("x.ggf");
  for (const size_t changed : {two.size() * 3 / 4, two.size() - 6}) {
    WriteFile("x.ggf", two);
    std::string damaged = two;
    damaged[changed] = char(damaged[changed] ^ 0x01);
    const TOutcome ahead = DecodeFileFromCheckpoints(path, kCheckpointShapes[1], 3,
                                                     [&] { WriteFile("x.ggf", damaged); });
    const TOutcome plain = DecodeFilePlainly(path, TCompression::Gzip);
    EXPECT_FALSE(plain.Message.empty());
    EXPECT_EQ(ahead, plain) << changed;
  }
}

// A reader that stops early (a byte 26 ends a GGF file) leaves threads that are stopped
// cleanly, whatever they were doing.
TEST_F(ParallelDecoding, AReaderThatStopsEarlyStopsTheThreads) {
  for (const TCompression kind : {TCompression::Gzip, TCompression::Bzip2, TCompression::Xz}) {
    const std::string packed = kind == TCompression::Bzip2 ? Bzip2(Large(), 1)
                               : kind == TCompression::Xz  ? XzInBlocks(Large(), 256 * 1024)
                                                           : Compress(kind, Large());
    WriteFile("x.ggf", packed);
    for (const size_t stop : {size_t(0), size_t(1), kMiB})
      EXPECT_TRUE(DecodeFileAhead(PathOf("x.ggf"), kind, 4, stop).Bytes.substr(0, stop) ==
                  Large().substr(0, stop));
  }
}

// The stream a reader reads (io/input_stream.h) is the same with decoding threads and without.
TEST_F(ParallelDecoding, InputStreamsReadAlike) {
  WriteFile("x.ggf.bz2", Bzip2(Large(), 1));
  std::string bytes[2];
  for (const unsigned threads : {1u, 6u}) {
    TInputStream stream =
        OpenInputStream(PathOf("x.ggf.bz2"), kReadWhere, TCompression::Bzip2, threads);
    std::atomic<uint64_t> read{0};
    stream.CountBytesReadIn(&read);
    for (std::string_view block; !(block = ReadNextBlock(stream, kReadWhere)).empty();)
      bytes[threads > 1] += block;
    CloseInputStream(stream, kReadWhere);
    EXPECT_EQ(read.load(), Bzip2(Large(), 1).size());
  }
  EXPECT_TRUE(bytes[0] == Large());
  EXPECT_TRUE(bytes[1] == Large());
}

TEST(Bzip2Blocks, FindsEveryMagicAtEveryBitAsTheBitByBitSearch) {
  std::mt19937 random(7);
  std::vector<uint8_t> data(4096);
  for (uint8_t& byte : data) byte = uint8_t(random());
  // Magics written at every shift, and one cut off by the end.
  for (uint64_t at = 13, i = 0; at + 48 <= data.size() * 8 - 20; at += 331 + i % 8, ++i) {
    const uint64_t magic = i % 3 ? Bzip2BlockMagic : Bzip2EndMagic;
    for (unsigned bit = 0; bit < 48; ++bit) {
      const uint64_t p = at + bit;
      const uint8_t mask = uint8_t(0x80u >> (p % 8));
      data[p / 8] = uint8_t(magic >> (47 - bit) & 1 ? data[p / 8] | mask : data[p / 8] & ~mask);
    }
  }
  for (const size_t size : {data.size(), data.size() - 3, size_t(7), size_t(5)}) {
    for (uint64_t from = 0; from <= size * 8;) {
      bool fastEnd = false, plainEnd = false;
      const uint64_t fast = FindBzip2Magic(data.data(), size, from, fastEnd);
      const uint64_t plain = FindBzip2MagicPlainly(data.data(), size, from, plainEnd);
      ASSERT_EQ(fast, plain) << "from " << from << " in " << size;
      if (fast == NoBit) break;
      EXPECT_EQ(fastEnd, plainEnd);
      from = fast + 1;
    }
  }
}

// A block cut out of a stream at any bit offset decodes as a stream of its own.
TEST(Bzip2Blocks, ABlockCutAtAnyBitDecodesAlone) {
  const std::string text = Small();
  const std::string packed = Bzip2(text, 1);
  const auto* data = reinterpret_cast<const uint8_t*>(packed.data());
  std::vector<uint64_t> starts;
  bool isEnd = false;
  for (uint64_t at = 32; (at = FindBzip2Magic(data, packed.size(), at, isEnd)) != NoBit; ++at) {
    starts.push_back(at);
    if (isEnd) break;
  }
  ASSERT_GT(starts.size(), 2u);
  std::string decoded, stream;
  std::vector<char> out(kMiB);
  TBzip2Memory memory;
  for (size_t i = 0; i + 1 < starts.size(); ++i) {
    Bzip2BlockStream(data, starts[i], starts[i + 1], '1', stream);
    size_t size = 0;
    ASSERT_EQ(DecodeBzip2Block(stream, out.data(), out.size(), size, memory), TBlockDecoding::Done);
    decoded.append(out.data(), size);
    // Cut one bit short, or with a byte changed, it does not decode.
    Bzip2BlockStream(data, starts[i], starts[i + 1] - 1, '1', stream);
    EXPECT_EQ(DecodeBzip2Block(stream, out.data(), out.size(), size, memory),
              TBlockDecoding::Failed);
    Bzip2BlockStream(data, starts[i], starts[i + 1], '1', stream);
    stream[stream.size() / 2] = char(stream[stream.size() / 2] ^ 1);
    EXPECT_EQ(DecodeBzip2Block(stream, out.data(), out.size(), size, memory),
              TBlockDecoding::Failed);
  }
  EXPECT_TRUE(decoded == text);
  // Too large for the buffer: known to decode all the same.
  Bzip2BlockStream(data, starts[0], starts[1], '1', stream);
  size_t size = 0;
  EXPECT_EQ(DecodeBzip2Block(stream, out.data(), 1000, size, memory), TBlockDecoding::Overflow);
}

// Inputs opened and decoded ahead are each read in their turn with the bytes of a plain
// reading, and a failure to open one is thrown when it is taken.
TEST_F(ParallelDecoding, InputsAheadGiveEachInputInItsTurn) {
  const std::string small = Small();
  WriteFile("a.ggf.gz", Compress(TCompression::Gzip, small.substr(0, 50000)));
  WriteFile("b.ggf", "plain\n");
  WriteFile("d.ggf.gz", Compress(TCompression::Gzip, small.substr(50000)));
  WriteFile("e.ggf.bz2", Bzip2(small, 1));
  WriteFile("f.ggf.xz", XzInBlocks(small, 65536));
  WriteFile("g.ggf.gz", Compress(TCompression::Gzip, "last\n"));
  const std::vector<TInputToRead> inputs = {
      {PathOf("a.ggf.gz"), TCompression::Gzip},   {PathOf("b.ggf"), TCompression::None},
      {PathOf("c.ggf.gz"), TCompression::Gzip},   {PathOf("d.ggf.gz"), TCompression::Gzip},
      {PathOf("e.ggf.bz2"), TCompression::Bzip2}, {PathOf("f.ggf.xz"), TCompression::Xz},
      {PathOf("g.ggf.gz"), TCompression::Gzip}};
  auto readAll = [&](TInputStream stream) {
    std::string bytes;
    for (std::string_view block; !(block = ReadNextBlock(stream, kReadWhere)).empty();)
      bytes += block;
    CloseInputStream(stream, kReadWhere);
    return bytes;
  };
  auto failureOf = [](auto&& open) {
    try {
      open();
    } catch (const RunFailure& failure) {
      return failure.Where + ": " + failure.Message;
    }
    return std::string();
  };
  for (const unsigned threads : {1u, 2u, 8u, 64u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    TInputsAhead ahead(inputs, kReadWhere, threads);
    for (size_t i = 0; i < inputs.size(); ++i) {
      const TInputToRead& input = inputs[i];
      const std::string plainFailure =
          failureOf([&] { OpenInputStream(input.Name, kReadWhere, input.Compression); });
      if (!plainFailure.empty()) {
        EXPECT_EQ(failureOf([&] { ahead.Take(i); }), plainFailure);
        continue;
      }
      EXPECT_TRUE(readAll(ahead.Take(i)) ==
                  readAll(OpenInputStream(input.Name, kReadWhere, input.Compression)))
          << input.Name;
      // The missing file and the next gzip file are opened ahead while the first is read, not
      // the plain file between; the bzip2 file waits for the memory they hold.
      if (i == 0) {
        EXPECT_EQ(ahead.OpenedAhead(), threads > 1 ? 2u : 0u);
      }
    }
  }
  // Inputs passed over are never opened; the ones opened ahead are closed unread.
  TInputsAhead ahead(inputs, kReadWhere, 8);
  EXPECT_EQ(readAll(ahead.Take(6)), "last\n");
  TInputsAhead left(inputs, kReadWhere, 8);
  left.Take(0);
}

// Many archives of every kind convert as with one job, also when one of them is damaged.
TEST_F(ParallelDecoding, ManyArchivesConvertAsWithOneJob) {
  std::string games[8];
  for (int i = 0; i < 4000; ++i)
    games[i % 8] += GameLine("black" + std::to_string(i % 97), "White" + std::to_string(i % 89));
  WriteFile("0.ggf", games[0]);
  WriteFile("1.ggf.gz", Compress(TCompression::Gzip, games[1]));
  WriteFile("2.ggf.bz2", Bzip2(games[2], 1));
  WriteFile("3.ggf.xz", XzInBlocks(games[3], 65536));
  WriteFile("4.ggf.gz", Compress(TCompression::Gzip, games[4]));
  WriteFile("5.ggf.gz",
            Compress(TCompression::Gzip, games[5]) + Compress(TCompression::Gzip, games[6]));
  WriteFile("6.ggf.bz2", Bzip2(games[7], 9) + Bzip2(games[0], 1));
  const std::vector<std::string> named = {"0.ggf",    "1.ggf.gz", "2.ggf.bz2", "3.ggf.xz",
                                          "4.ggf.gz", "5.ggf.gz", "6.ggf.bz2"};
  auto run = [&](std::vector<std::string> args) {
    args.insert(args.begin(), "-z");
    const TProgramResult result = RunWthorize(args);
    return std::to_string(result.ExitStatus) + "\n" + result.Stderr + result.Stdout +
           ReadFile("GGS_2002.wtb") + ReadFile("GGS.JOU");
  };
  const std::string one = run({"-j", "1"});
  EXPECT_NE(one.find("(6.ggf.bz2): 1000 games"), std::string::npos) << one.substr(0, 2000);
  EXPECT_TRUE(run({}) == one);
  EXPECT_TRUE(run({"-j", "3"}) == one);
  std::string cut = Compress(TCompression::Gzip, games[1]);
  cut.resize(cut.size() / 2);
  WriteFile("4.ggf.gz", cut);
  std::vector<std::string> args = {"-j", "1"};
  args.insert(args.end(), named.begin(), named.end());
  const std::string failing = run(args);
  EXPECT_EQ(failing.substr(0, 2), "1\n");
  EXPECT_NE(failing.find("Truncated gzip stream"), std::string::npos);
  args[1] = "4";
  EXPECT_TRUE(run(args) == failing);
  // With -k the games read before a damaged block are kept, the same with every job count: a
  // bzip2 file of some 30 blocks damaged in its middle, a cut xz file, and a gzip file damaged
  // in its middle (opened ahead, so scanned for checkpoints with 2 jobs or more).
  std::string many;
  for (int i = 0; many.size() < 3 * kMiB; ++i)
    many += GameLine("k" + std::to_string(i % 1000), "K" + std::to_string(i % 777));
  std::string damaged = Bzip2(many, 1);
  damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x20);
  WriteFile("4.ggf.gz", Compress(TCompression::Gzip, games[4]));
  WriteFile("7.ggf.bz2", damaged);
  const std::string cutXz = XzInBlocks(many, 65536);
  WriteFile("8.ggf.xz", cutXz.substr(0, cutXz.size() * 2 / 3));
  std::string damagedGz = Gzip(many, 6);
  damagedGz[damagedGz.size() * 3 / 5] = char(damagedGz[damagedGz.size() * 3 / 5] ^ 0x08);
  WriteFile("9.ggf.gz", damagedGz);
  const std::string kept = run({"-k", "-j", "1"});
  EXPECT_EQ(kept.substr(0, 2), "3\n") << kept.substr(0, 300);
  EXPECT_NE(kept.find("Damaged bzip2 stream"), std::string::npos);
  EXPECT_NE(kept.find("(9.ggf.gz)"), std::string::npos) << kept.substr(0, 3000);
  EXPECT_TRUE(run({"-k"}) == kept);
  EXPECT_TRUE(run({"-k", "-j", "2"}) == kept);
  EXPECT_TRUE(run({"-k", "-j", "4"}) == kept);
}

}  // namespace
