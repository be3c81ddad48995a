// Stream, output and workspace each have exactly their size here, so the sanitizers catch any
// access one byte outside them.

#include <gmock/gmock.h>

#include "boot/packaging/compress.h"
#include "boot/packaging/host_decoder.h"
#include "tests/samples.h"
#include "tests/stream_writer.h"

namespace {

// open_stream leaves the properties, size and read position in globals for decode_open_stream, so
// it must run first. A rejected header keeps the old properties, hence the throw instead of a
// decode with another stream's settings.
host_decode decode(const bytes& stream) {
  if (!open_stream(stream)) fail("the header was rejected");
  return decode_open_stream();
}

// The output must hold `written`, and nothing may be written behind it.
void expect_decode(const bytes& stream, decode_result result, bytes written) {
  const host_decode decoded = decode(stream);
  EXPECT_EQ(decoded.result, result);
  // Pads the expectation with the fill value. The maximum keeps it from being shortened, so an
  // output with fewer bytes than expected fails instead of matching a cut copy.
  written.resize(std::max(written.size(), decoded.output.size()), UNWRITTEN);
  EXPECT_EQ(decoded.output, written);
}

TEST(Decode, RestoresWhatACompressorPacked) {
  // noise has a fixed seed, so both ends hold the same 3000 bytes, 1,497,000 bytes apart, with
  // zeros between them.
  bytes far_repeat = resized(noise(3000), 1'500'000);
  std::ranges::copy(noise(3000), far_repeat.end() - 3000);
  const bytes machine_code = read_file("/proc/self/exe", 150'000);

  for (const bytes& data : {bytes{42}, noise(20'000), far_repeat, machine_code}) {
    for (const stream_properties props :
         {KERNEL_PROPERTIES, {3, 0, 2}, {0, 0, 0}, {4, 0, 4}, {0, 4, 1}}) {
      SCOPED_TRACE(text(data.size(), " bytes, lc ", props.lc, " lp ", props.lp, " pb ", props.pb));
      expect_decode(compress(data, props), DECODE_SUCCESS, data);
    }
  }
}

TEST(Decode, TakesEveryPropertiesByteAndLeavesEachCellWhereTheEncoderDid) {
  for (uint32_t properties = 0; properties < 225; ++properties) {
    SCOPED_TRACE(properties);
    // Undoes (pb * 5 + lp) * 9 + lc: 93 gives lc 93 % 9 = 3, lp 10 % 5 = 0 and pb 93 / 45 = 2.
    stream_writer writer({properties % 9, properties / 9 % 5, properties / 45});
    const host_decode decoded = decode(writer.random_symbols(8000, properties).stream());
    EXPECT_EQ(decoded.result, DECODE_SUCCESS);
    EXPECT_EQ(decoded.output, writer.data());
    EXPECT_EQ(decoded.workspace, writer.cells());
  }
}

TEST(Decode, AdaptsCellsToBothTheirLimits) {
  stream_writer writer({0, 0, 0});
  // With no context bits, all 300 equal bytes pass through the same cells. A cell for a 1 bit
  // loses p >> 5 each time and sticks at 31, where that step becomes 0; one for a 0 bit sticks
  // likewise at 2048 - 31 = 2017.
  writer.literals(std::string(300, '\x0f'));
  const host_decode decoded = decode(writer.stream());
  EXPECT_EQ(decoded.workspace, writer.cells());
  EXPECT_EQ(std::ranges::min(decoded.workspace), 31);
  EXPECT_EQ(std::ranges::max(decoded.workspace), 2017);
}

TEST(Decode, CopiesFromAsFarBackAsTheFirstByte) {
  const auto abc = [] { return stream_writer().literals("ABC"); };
  // The last byte copied is the A that this same copy wrote first, so the source must be read as
  // the copy proceeds.
  expect_decode(abc().match(3, 4).stream(), DECODE_SUCCESS, bytes_of("ABCABCA"));
  expect_decode(abc().match(1, 273).stream(), DECODE_SUCCESS,
                bytes_of("AB" + std::string(274, 'C')));
  expect_decode(abc().match(2, 2).repeat_one_byte().stream(), DECODE_SUCCESS, bytes_of("ABCBCB"));
  // No match came before, so this uses the fourth recent distance at its starting value of 1.
  expect_decode(abc().repeat(3, 2).stream(), DECODE_SUCCESS, bytes_of("ABCCC"));
}

// Each stream is complete and its size is just what the bad symbol would fill, so nothing but the
// test of the distance can fail it.
TEST(Decode, StopsAtACopyFromBeforeTheFirstByte) {
  // Less one, the distances take each path of the encoding: 3 is a bare slot, 4 adds tree bits,
  // 128 adds direct bits, and the last stays just below the end marker's 0xffffffff.
  for (const uint32_t bytes_back : {4U, 5U, 129U, 0x80000000U, 0xffffffffU}) {
    SCOPED_TRACE(bytes_back);
    expect_decode(stream_writer().literals("ABC").match(bytes_back, 4).stream(), DECODE_DATA_ERROR,
                  bytes_of("ABC"));
  }
  expect_decode(stream_writer().match(1, 2).stream(), DECODE_DATA_ERROR, {});
  expect_decode(stream_writer().repeat_one_byte().stream(), DECODE_DATA_ERROR, {});
  for (uint32_t index = 0; index < 4; ++index) {
    expect_decode(stream_writer().repeat(index, 2).stream(), DECODE_DATA_ERROR, {});
  }
}

TEST(Decode, EndsWithSuccessAtAnEarlyEndMarker) {
  expect_decode(stream_writer().end_marker().stream(9), DECODE_SUCCESS, {});
  // The header promises 9 bytes, so only the marker can end this, and the C behind it must not
  // reach the output.
  expect_decode(stream_writer().literals("AB").end_marker().literals("C").stream(9), DECODE_SUCCESS,
                bytes_of("AB"));
}

TEST(Decode, StopsAtAnyDeclaredSizeEvenWithinACopy) {
  // auto copies the writer; a reference would dangle, since the temporary dies with this
  // statement.
  const auto writer = stream_writer().random_symbols(600);
  for (size_t size = 0; size <= writer.data().size(); ++size) {
    expect_decode(writer.stream(size), DECODE_SUCCESS, resized(writer.data(), size));
  }
}

TEST(Decode, IgnoresTheFirstByteTheFinalCodeAndSpareInput) {
  bytes stream = stream_writer().literals("ABC").end_marker().stream(9);
  stream[13] = 0xab;
  stream.back() |= 1;
  stream.push_back(0xcd);
  expect_decode(stream, DECODE_SUCCESS, bytes_of("ABC"));
  EXPECT_THAT(stream_cursor, testing::FieldsAre(stream.size() - 13, &stream[13]));
}

// Among so many streams the cut meets every kind of bit, and the byte that only the check after the
// last bit asks for.
TEST(Decode, ReportsAStreamCutAtAnyLengthAndWritesNoWrongByte) {
  for (uint32_t seed = 0; seed < 60; ++seed) {
    auto writer = stream_writer({0, 0, 2}).random_symbols(500, seed);
    // Odd seeds declare one byte more than the data, so the decoder has to go on to the marker;
    // even seeds end by size alone.
    if (seed % 2 == 1) writer.end_marker();
    const bytes stream = writer.stream(writer.data().size() + seed % 2);
    for (size_t size = 13; size < stream.size(); ++size) {
      SCOPED_TRACE(text("seed ", seed, ", cut to ", size));
      const host_decode decoded = decode(resized(stream, size));
      EXPECT_EQ(decoded.result, DECODE_DATA_ERROR);
      // Finds the end of the correct prefix; from there on only fill bytes may remain.
      const auto behind_the_data = std::ranges::mismatch(decoded.output, writer.data()).in1;
      EXPECT_TRUE(std::all_of(behind_the_data, decoded.output.end(),
                              [](uint8_t byte) { return byte == UNWRITTEN; }));
    }
  }
}

TEST(Decode, NeedsFiveBytesEvenForNoOutput) {
  const bytes stream = stream_writer().stream(0);
  expect_decode(resized(stream, 13 + 5), DECODE_SUCCESS, {});
  expect_decode(resized(stream, 13 + 4), DECODE_DATA_ERROR, {});
}

TEST(Decode, StaysWithinItsBuffersWhicheverBitIsDamaged) {
  const bytes stream = stream_writer().random_symbols(1500).stream();
  size_t errors = 0;
  // The header stays intact, so each damaged copy still opens and declares the same output size.
  for (size_t at = 13; at < stream.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      bytes damaged = stream;
      damaged[at] ^= static_cast<uint8_t>(1 << bit);
      if (decode(damaged).result == DECODE_DATA_ERROR) ++errors;
    }
  }
  EXPECT_GT(errors, stream.size());  // without a checksum, not all damage shows
}

}  // namespace
