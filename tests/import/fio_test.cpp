/*
 * Checks the fio byte-order helpers on scratch stdio streams. They read and write 8, 16 and 32-bit
 * integers and 32-bit floats, either at the current position or at an absolute offset, with order
 * 0 for little-endian and 1 for big-endian. It also checks zero filling and byte reversal. Integer
 * readers and all writers report failure as -1, and float readers as an all-ones NaN. The host
 * order lives in the global fio_big_endian, which is -1 until the first read or write, or
 * fio_init, sets it. Tests that overwrite it rely on the fixture resetting it.
 */
#include "import/fio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Restores the host byte order after tests that pretend to run on another host.
class FioTest : public ::testing::Test {
 protected:
  void SetUp() override { fio_init(); }
  void TearDown() override { fio_init(); }
};

// A scratch stream holding `bytes`, positioned at its start.
FILE* StreamWith(const Bytes& bytes) {
  FILE* fp = std::tmpfile();
  if (fp == nullptr) return nullptr;
  // With nothing to write, rewind alone leaves an empty stream at offset 0.
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), fp);
  std::rewind(fp);
  return fp;
}

Bytes ContentsOf(FILE* fp) {
  // Flushing first makes sure bytes still buffered are counted. The read then runs from offset 0
  // to EOF, wherever the writer left the position.
  std::fflush(fp);
  std::rewind(fp);
  Bytes out;
  int c;
  while ((c = std::fgetc(fp)) != EOF) out.push_back(static_cast<unsigned char>(c));
  return out;
}

// Copying the bits lets a NaN's exact pattern be compared.
std::uint32_t BitsOf(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

int HostIsBigEndian() {
  // A big-endian host stores 0x01 first; a little-endian one stores 0x04 first.
  const std::uint32_t probe = 0x01020304u;
  unsigned char first;
  std::memcpy(&first, &probe, 1);
  return first == 0x01 ? 1 : 0;
}

struct ReadCase {
  const char* name;
  Bytes stored;
  std::function<double(FILE*)> read;
  double expected;
};

TEST_F(FioTest, ReadersInterpretStoredBytesInTheNamedOrder) {
  // Little-endian 5C 01 00 00 is 0x015C = 348. Order 7 reads FF FF FF FE as big-endian -2, and
  // big-endian FF FE is -2 rather than 65534. The absolute readers skip the leading filler bytes.
  const std::vector<ReadCase> cases = {
      {"32 little", {0x5C, 0x01, 0x00, 0x00}, [](FILE* f) { return fio_read_32(f, 0); }, 348},
      {"32 big", {0x00, 0x00, 0x01, 0x5C}, [](FILE* f) { return fio_read_32(f, 1); }, 348},
      {"32 big negative", {0xFF, 0xFF, 0xFF, 0xFE}, [](FILE* f) { return fio_read_32(f, 7); }, -2},
      {"16 big sign-extended", {0xFF, 0xFE}, [](FILE* f) { return fio_read_16(f, 1); }, -2},
      {"16 little", {0x02, 0x01}, [](FILE* f) { return fio_read_16(f, 0); }, 0x0102},
      {"8 sign-extended", {0x80}, [](FILE* f) { return fio_read_8(f); }, -128},
      {"8 all ones", {0xFF}, [](FILE* f) { return fio_read_8(f); }, -1},
      {"float big", {0x3F, 0x80, 0x00, 0x00}, [](FILE* f) { return fio_read_float32(f, 1); }, 1.0},
      {"float little",
       {0x00, 0x00, 0x70, 0x3F},
       [](FILE* f) { return fio_read_float32(f, 0); },
       0.9375},
      {"abs 16 at offset",
       {9, 9, 0x34, 0x12},
       [](FILE* f) { return fio_abs_read_16(f, 2, 0); },
       0x1234},
      {"abs 32 at offset",
       {9, 0x00, 0x00, 0x01, 0x5C},
       [](FILE* f) { return fio_abs_read_32(f, 1, 1); },
       348},
      {"abs 8 at offset", {1, 2, 0x7F}, [](FILE* f) { return fio_abs_read_8(f, 2); }, 127},
      {"abs float at offset",
       {0, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F},
       [](FILE* f) { return fio_abs_read_float32(f, 4, 0); },
       1.5},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = StreamWith(c.stored);
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(c.read(fp), c.expected);
    std::fclose(fp);
  }
}

struct FailCase {
  const char* name;
  Bytes stored;
  std::function<int(FILE*)> read;
};

TEST_F(FioTest, IntegerReadersReturnMinusOneOnShortReadOrFailedSeek) {
  // Short reads, offsets past or across the end, and negative offsets all give -1.
  const std::vector<FailCase> cases = {
      {"32 from 3 bytes", {1, 2, 3}, [](FILE* f) { return fio_read_32(f, 0); }},
      {"16 from 1 byte", {1}, [](FILE* f) { return fio_read_16(f, 1); }},
      {"8 from nothing", {}, [](FILE* f) { return fio_read_8(f); }},
      {"abs 32 past the end", {1, 2, 3, 4}, [](FILE* f) { return fio_abs_read_32(f, 100, 0); }},
      {"abs 16 straddling the end", {1, 2, 3}, [](FILE* f) { return fio_abs_read_16(f, 2, 0); }},
      {"abs 8 at the end", {1}, [](FILE* f) { return fio_abs_read_8(f, 1); }},
      {"abs 32 negative offset", {1, 2, 3, 4}, [](FILE* f) { return fio_abs_read_32(f, -1, 0); }},
      {"abs 16 negative offset", {1, 2}, [](FILE* f) { return fio_abs_read_16(f, -4, 0); }},
      {"abs 8 negative offset", {1}, [](FILE* f) { return fio_abs_read_8(f, -1); }},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = StreamWith(c.stored);
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(c.read(fp), -1);
    std::fclose(fp);
  }
}

TEST_F(FioTest, FloatReadersReturnAllOnesNanOnFailure) {
  // Three bytes for a four-byte float means the read comes up short.
  FILE* fp = StreamWith({0x3F, 0x80, 0x00});
  ASSERT_NE(fp, nullptr);
  const float short_read = fio_read_float32(fp, 1);
  EXPECT_TRUE(std::isnan(short_read));
  EXPECT_EQ(BitsOf(short_read), 0xFFFFFFFFu);
  // Offset 50 is past the end of a three-byte file, and -8 cannot be sought. Both give the same
  // all-ones pattern.
  EXPECT_EQ(BitsOf(fio_abs_read_float32(fp, 50, 0)), 0xFFFFFFFFu);
  EXPECT_EQ(BitsOf(fio_abs_read_float32(fp, -8, 0)), 0xFFFFFFFFu);
  std::fclose(fp);
}

TEST_F(FioTest, FailedSeekReadsNothing) {
  FILE* fp = StreamWith({0x01, 0x02});
  ASSERT_NE(fp, nullptr);
  // The position is now 1, and a failed seek to -1 must leave it there.
  ASSERT_EQ(std::fgetc(fp), 0x01);
  EXPECT_EQ(fio_abs_read_8(fp, -1), -1);
  EXPECT_EQ(std::fgetc(fp), 0x02);  // the byte after the last one read, untouched
  std::fclose(fp);
}

struct WriteCase {
  const char* name;
  std::function<int(FILE*)> write;
  Bytes expected;
};

TEST_F(FioTest, WritersStoreTheLowBytesInTheNamedOrder) {
  // Written as 16 bits, 0x7FFF0102 keeps 0x0102, and -2 little-endian is FE FF. Absolute writes
  // past the end leave zeros in the gap: 0x0A0B at offset 3 of an empty file gives 00 00 00 0A 0B.
  // A zero or negative zero count writes nothing and still returns 0.
  const std::vector<WriteCase> cases = {
      {"16 big", [](FILE* f) { return fio_write_16(f, 1, 0x0102); }, {0x01, 0x02}},
      {"16 little", [](FILE* f) { return fio_write_16(f, 0, 0x0102); }, {0x02, 0x01}},
      {"16 keeps low bits", [](FILE* f) { return fio_write_16(f, 1, 0x7FFF0102); }, {0x01, 0x02}},
      {"16 negative", [](FILE* f) { return fio_write_16(f, 0, -2); }, {0xFE, 0xFF}},
      {"32 big", [](FILE* f) { return fio_write_32(f, 1, 348); }, {0x00, 0x00, 0x01, 0x5C}},
      {"32 little", [](FILE* f) { return fio_write_32(f, 0, 348); }, {0x5C, 0x01, 0x00, 0x00}},
      {"8 low byte", [](FILE* f) { return fio_write_8(f, 0x1234); }, {0x34}},
      {"float big", [](FILE* f) { return fio_write_float32(f, 1, 1.0f); }, {0x3F, 0x80, 0, 0}},
      {"float little", [](FILE* f) { return fio_write_float32(f, 0, 1.0f); }, {0, 0, 0x80, 0x3F}},
      {"abs 16 leaves a gap",
       [](FILE* f) { return fio_abs_write_16(f, 3, 1, 0x0A0B); },
       {0, 0, 0, 0x0A, 0x0B}},
      {"abs 32", [](FILE* f) { return fio_abs_write_32(f, 1, 0, 0x01020304); }, {0, 4, 3, 2, 1}},
      {"abs 8", [](FILE* f) { return fio_abs_write_8(f, 2, 0xAB); }, {0, 0, 0xAB}},
      {"abs float",
       [](FILE* f) { return fio_abs_write_float32(f, 1, 1, -2.0f); },
       {0, 0xC0, 0x00, 0x00, 0x00}},
      {"zeroes 7", [](FILE* f) { return fio_write_zeroes(f, 7); }, Bytes(7, 0)},
      {"zeroes 0", [](FILE* f) { return fio_write_zeroes(f, 0); }, {}},
      {"zeroes negative", [](FILE* f) { return fio_write_zeroes(f, -3); }, {}},
      {"abs zeroes", [](FILE* f) { return fio_abs_write_zeroes(f, 2, 3); }, Bytes(5, 0)},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    FILE* fp = StreamWith({});
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(c.write(fp), 0);
    EXPECT_EQ(ContentsOf(fp), c.expected);
    std::fclose(fp);
  }
}

TEST_F(FioTest, WritersRoundTripThroughReadersInBothOrders) {
  for (int order : {0, 1}) {
    SCOPED_TRACE(order);
    FILE* fp = StreamWith({});
    ASSERT_NE(fp, nullptr);
    // Each value written in one order must come back through the reader given that order,
    // negatives included. After rewind the 32-bit value comes first.
    ASSERT_EQ(fio_write_32(fp, order, -123456789), 0);
    ASSERT_EQ(fio_write_16(fp, order, -300), 0);
    ASSERT_EQ(fio_write_float32(fp, order, 0.9375f), 0);
    std::rewind(fp);
    EXPECT_EQ(fio_read_32(fp, order), -123456789);
    EXPECT_EQ(fio_read_16(fp, order), -300);
    EXPECT_EQ(fio_read_float32(fp, order), 0.9375f);
    std::fclose(fp);
  }
}

// An unbuffered stream that records the size of every write it receives.
struct RecordingSink {
  std::vector<size_t> writes;
};

// Reporting the whole size as written keeps stdio from retrying with a remainder.
ssize_t RecordWrite(void* cookie, const char*, size_t size) {
  static_cast<RecordingSink*>(cookie)->writes.push_back(size);
  return static_cast<ssize_t>(size);
}

FILE* OpenRecordingStream(RecordingSink* sink) {
  cookie_io_functions_t io = {nullptr, RecordWrite, nullptr, nullptr};
  FILE* fp = fopencookie(sink, "w", io);
  // With no buffer, each fwrite reaches RecordWrite at once with its own size, so the sink sees
  // the chunks fio_write_zeroes makes instead of one flush.
  if (fp != nullptr) setvbuf(fp, nullptr, _IONBF, 0);
  return fp;
}

TEST_F(FioTest, ZeroFillingWritesFourThenTwoThenOneBytes) {
  RecordingSink sink;
  FILE* fp = OpenRecordingStream(&sink);
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(fio_write_zeroes(fp, 7), 0);
  std::fclose(fp);
  // 7 zeroes are written in chunks of 4, 2 and 1.
  EXPECT_EQ(sink.writes, (std::vector<size_t>{4, 2, 1}));
}

// A stream on which every write fails at once, as on a full disk.
FILE* OpenFullDevice() {
  FILE* fp = std::fopen("/dev/full", "wb");
  // Every write to /dev/full fails for lack of space. With no buffer, the failure shows at the
  // write call itself and not at fclose.
  if (fp != nullptr) setvbuf(fp, nullptr, _IONBF, 0);
  return fp;
}

TEST_F(FioTest, WritersReturnMinusOneOnShortWriteOrFailedSeek) {
  FILE* full = OpenFullDevice();
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(fio_write_32(full, 0, 1), -1);
  EXPECT_EQ(fio_write_float32(full, 1, 1.0f), -1);
  EXPECT_EQ(fio_write_16(full, 1, 1), -1);
  EXPECT_EQ(fio_write_8(full, 1), -1);
  EXPECT_EQ(fio_write_zeroes(full, 7), -1);
  EXPECT_EQ(fio_write_zeroes(full, 1), -1);
  std::fclose(full);

  FILE* file = StreamWith({});
  ASSERT_NE(file, nullptr);
  // A negative offset fails the seek, so nothing is written and the file stays empty.
  EXPECT_EQ(fio_abs_write_32(file, -1, 0, 1), -1);
  EXPECT_EQ(fio_abs_write_16(file, -1, 0, 1), -1);
  EXPECT_EQ(fio_abs_write_8(file, -1, 1), -1);
  EXPECT_EQ(fio_abs_write_float32(file, -1, 0, 1.0f), -1);
  EXPECT_EQ(fio_abs_write_zeroes(file, -1, 4), -1);
  EXPECT_TRUE(ContentsOf(file).empty());
  std::fclose(file);
}

TEST_F(FioTest, ByteReversal) {
  EXPECT_EQ(fio_swab_16(0x0102), 0x0201);
  EXPECT_EQ(fio_swab_16(0x7FFF0102), 0x0201);  // only the low 16 bits count
  EXPECT_EQ(fio_swab_16(-2), 0xFEFF);
  EXPECT_EQ(fio_swab_32(0x01020304), 0x04030201);
  // The cast is needed because 0xFF000000 does not fit a positive int. In the next case the
  // input's top byte, 0x80, ends up as the low byte.
  EXPECT_EQ(fio_swab_32(0x000000FF), static_cast<int>(0xFF000000u));
  EXPECT_EQ(fio_swab_32(static_cast<int>(0x80000001u)), 0x01000080);
}

TEST_F(FioTest, EveryReaderAndWriterDeterminesTheHostOrderOnFirstUse) {
  const std::vector<std::pair<const char*, std::function<void(FILE*)>>> first_calls = {
      {"read_32", [](FILE* f) { fio_read_32(f, 0); }},
      {"abs_read_16", [](FILE* f) { fio_abs_read_16(f, 0, 1); }},
      {"read_8", [](FILE* f) { fio_read_8(f); }},
      {"abs_read_float32", [](FILE* f) { fio_abs_read_float32(f, 0, 0); }},
      {"write_32", [](FILE* f) { fio_write_32(f, 0, 5); }},
      {"abs_write_16", [](FILE* f) { fio_abs_write_16(f, 0, 1, 5); }},
      {"write_8", [](FILE* f) { fio_write_8(f, 5); }},
      {"write_float32", [](FILE* f) { fio_write_float32(f, 1, 5.0f); }},
      {"write_zeroes", [](FILE* f) { fio_write_zeroes(f, 3); }},
  };
  for (const auto& call : first_calls) {
    SCOPED_TRACE(call.first);
    FILE* fp = StreamWith({1, 2, 3, 4});
    ASSERT_NE(fp, nullptr);
    // The host order is marked unknown before each call. The call must set it, while byte reversal
    // alone must not.
    fio_big_endian = -1;
    fio_swab_16(0x0102);
    fio_swab_32(0x01020304);
    EXPECT_EQ(fio_big_endian, -1);  // byte reversal leaves the flag alone
    call.second(fp);
    EXPECT_EQ(fio_big_endian, HostIsBigEndian());
    std::fclose(fp);
  }
  fio_big_endian = -1;
  fio_init();
  EXPECT_EQ(fio_big_endian, HostIsBigEndian());
}

TEST_F(FioTest, ReversesExactlyWhenTheFieldOrderDiffersFromTheHostOrder) {
  // Pretend to be the other kind of host: fields in its own order pass unchanged, the others
  // are reversed.
  const int other_host = 1 - HostIsBigEndian();
  // Claiming the opposite host order makes the reversal path run on the real host.
  fio_big_endian = other_host;
  FILE* fp = StreamWith({});
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(fio_write_16(fp, other_host, 0x0102), 0);
  ASSERT_EQ(fio_write_16(fp, 1 - other_host, 0x0102), 0);
  const Bytes written = ContentsOf(fp);
  std::fclose(fp);

  std::uint16_t v = 0x0102;
  Bytes in_memory(2);
  std::memcpy(in_memory.data(), &v, 2);
  // In the pretended host's order, 0x0102 is copied as it sits in memory; in the other order it is
  // reversed. The expected bytes are therefore built from the real in-memory layout.
  EXPECT_EQ(written, (Bytes{in_memory[0], in_memory[1], in_memory[1], in_memory[0]}));

  const Bytes stored = {0x5C, 0x01, 0x00, 0x00};
  std::int32_t as_in_memory;
  std::memcpy(&as_in_memory, stored.data(), 4);
  FILE* header = StreamWith(stored);
  ASSERT_NE(header, nullptr);
  // Reading follows the same rule. The pretended host's own order returns the bytes as memcpy sees
  // them, and the other order returns them reversed.
  EXPECT_EQ(fio_abs_read_32(header, 0, other_host), as_in_memory);
  EXPECT_EQ(fio_abs_read_32(header, 0, 1 - other_host), fio_swab_32(as_in_memory));
  std::fclose(header);
}

}  // namespace
