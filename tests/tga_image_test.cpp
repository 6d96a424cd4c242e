#include "image/tga_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/saved_image.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"
#include "tools/tga_forms.h"

namespace btndim {
namespace {

using testing::SaveNamed;

using Bytes = std::vector<std::uint8_t>;
using testing::DisabledCopyOf;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteFile;

// A 2 x 2 uncompressed 32-bit image whose header has an unusual value in every field that does
// not change its form: colour-map fields 1..5 (ignored with colour-map type 0), x-origin 0x0201,
// y-origin 0x0403, descriptor 0x28. Laid out by field and by pixel.
// clang-format off
const Bytes kOddHeader2x2 = {0, 0, 2, 1, 2, 3, 4, 5, 0x01, 0x02, 0x03, 0x04,
                             2, 0, 2, 0, 32, 0x28};
// Pixels (blue, green, red, alpha) chosen at the map's telling values.
const Bytes kPixels2x2 = {0, 0, 0, 255,  255, 255, 255, 0,  31, 32, 33, 128,  1, 2, 127, 7};
const Bytes kDisabledPixels2x2 = {11, 11, 11, 255,  139, 139, 139, 0,
                                  27, 32, 28, 128,  13, 12, 75, 7};
// clang-format on

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A header of `image_type` and `depth`, `width` x `height`, with the colour-map fields given.
Bytes Header(std::uint8_t image_type, std::uint8_t depth, std::uint8_t width, std::uint8_t height,
             std::uint8_t id_length = 0, std::uint8_t map_type = 0, std::uint8_t map_length = 0,
             std::uint8_t entry_size = 0) {
  return {id_length, map_type, image_type, 0,     0, map_length, 0, entry_size, 0,
          0,         0,        0,          width, 0, height,     0, depth,      0x20};
}

class TgaImageTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // Loads `input` as a file, disables it and saves the copy; returns the copy's bytes.
  Bytes Convert(const Bytes& input) {
    std::filesystem::remove(Path("out.tga"));
    WriteFile(Path("in.tga"), input);
    TgaImage image(Path("in.tga"));
    EXPECT_EQ(image.status(), LoadResult::kOk);
    EXPECT_EQ(image.ReadData(), LoadResult::kOk);
    image.MakeDisabled();
    EXPECT_EQ(SaveNamed(image, Path("out.tga")), SaveResult::kOk);
    EXPECT_EQ(ReadBytes(Path("in.tga")), input) << "the input changed";
    return ReadBytes(Path("out.tga")).value_or(Bytes{});
  }

  // What ReadData() says of `input`.
  LoadResult ReadResult(const Bytes& input) {
    WriteFile(Path("read.tga"), input);
    TgaImage image(Path("read.tga"));
    return image.status() == LoadResult::kOk ? image.ReadData() : image.status();
  }

  TempDir dir_;
};

TEST_F(TgaImageTest, CopiesEveryHeaderByteAndMapsOnlyColourChannels) {
  EXPECT_EQ(Convert(Concat(kOddHeader2x2, kPixels2x2)), Concat(kOddHeader2x2, kDisabledPixels2x2));
}

TEST_F(TgaImageTest, DropsWhateverFollowsTheImageData) {
  const Bytes footer(26, 0xEE);
  EXPECT_EQ(Convert(Concat(Concat(kOddHeader2x2, kPixels2x2), footer)),
            Concat(kOddHeader2x2, kDisabledPixels2x2));
  // Run-length encoded: the data ends with its last packet.
  const Bytes rle = Concat(Header(10, 32, 2, 1), {0x81, 0, 0, 0, 9});
  EXPECT_EQ(Convert(Concat(rle, footer)), Concat(Header(10, 32, 2, 1), {0x81, 11, 11, 11, 9}));
}

// Each form by hand, so the bytes that change and the ones that stay are in view: the pixel
// depth, the descriptor, the image ID, indices and packet headers never change.
TEST_F(TgaImageTest, MapsTheColourValuesOfEveryFormAndNothingElse) {
  struct Case {
    const char* form;
    Bytes in, out;
  };
  const Case kCases[] = {
      {"24-bit", Concat(Header(2, 24, 2, 1), {0, 1, 2, 32, 127, 128}),
       Concat(Header(2, 24, 2, 1), {11, 13, 12, 32, 75, 76})},
      {"16-bit: 5 bits a channel, the top bit kept",
       Concat(Header(2, 16, 2, 1), {0, 0x80, 0xFF, 0x7F}),
       Concat(Header(2, 16, 2, 1), {0x21, 0x84, 0x31, 0x46})},
      {"15-bit", Concat(Header(2, 15, 1, 1), {0, 0}), Concat(Header(2, 15, 1, 1), {0x21, 0x04})},
      {"greyscale", Concat(Header(3, 8, 3, 1), {0, 32, 255}),
       Concat(Header(3, 8, 3, 1), {11, 32, 139})},
      {"greyscale with alpha", Concat(Header(3, 16, 2, 1), {0, 7, 255, 200}),
       Concat(Header(3, 16, 2, 1), {11, 7, 139, 200})},
      {"an image ID", Concat(Header(2, 32, 1, 1, 3), {'I', 0, 1, 1, 2, 3, 4}),
       Concat(Header(2, 32, 1, 1, 3), {'I', 0, 1, 13, 12, 13, 4})},
      {"colour-mapped: entries mapped, indices kept",
       Concat(Header(1, 8, 3, 1, 0, 1, 2, 24), {0, 1, 2, 255, 255, 255, 1, 0, 1}),
       Concat(Header(1, 8, 3, 1, 0, 1, 2, 24), {11, 13, 12, 139, 139, 139, 1, 0, 1})},
      {"colour map of grey entries", Concat(Header(1, 8, 1, 1, 0, 1, 2, 8), {0, 255, 1}),
       Concat(Header(1, 8, 1, 1, 0, 1, 2, 8), {11, 139, 1})},
      {"16-bit indices", Concat(Header(1, 16, 1, 1, 0, 1, 1, 32), {0, 0, 0, 0, 0, 1}),
       Concat(Header(1, 16, 1, 1, 0, 1, 1, 32), {11, 11, 11, 0, 0, 1})},
      {"a colour map in a true-colour file",
       Concat(Header(2, 24, 1, 1, 0, 1, 1, 16), {0, 0, 1, 2, 3}),
       Concat(Header(2, 24, 1, 1, 0, 1, 1, 16), {0x21, 0x04, 13, 12, 13})},
      {"RLE: a run packet, then a raw one",
       Concat(Header(10, 32, 3, 1), {0x81, 1, 2, 3, 4, 0x00, 255, 0, 32, 9}),
       Concat(Header(10, 32, 3, 1), {0x81, 13, 12, 13, 4, 0x00, 139, 11, 32, 9})},
      {"RLE: a packet across scan lines", Concat(Header(11, 8, 2, 2), {0x83, 0}),
       Concat(Header(11, 8, 2, 2), {0x83, 11})},
      {"RLE colour-mapped: indices and packets kept",
       Concat(Header(9, 8, 4, 1, 0, 1, 1, 24), {0, 0, 0, 0x82, 0, 0x00, 0}),
       Concat(Header(9, 8, 4, 1, 0, 1, 1, 24), {11, 11, 11, 0x82, 0, 0x00, 0})},
      {"RLE: a last run packet longer than the pixels left",
       Concat(Header(10, 24, 2, 1), {0xFF, 1, 1, 1}),
       Concat(Header(10, 24, 2, 1), {0xFF, 13, 13, 13})},
      {"RLE: a last raw packet longer than the pixels left, taken whole",
       Concat(Header(11, 8, 2, 1), {0x02, 0, 1, 2, 0xEE}),
       Concat(Header(11, 8, 2, 1), {0x02, 11, 13, 12})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.form);
    EXPECT_EQ(Convert(c.in), c.out);
  }
}

// Every form our own writer makes, at the sizes that matter, against the copy the format calls
// for (worked out in the test support, apart from the program).
TEST_F(TgaImageTest, EveryFormGivesItsCopy) {
  struct Size {
    std::uint16_t width, height;
  };
  for (const Size size : {Size{64, 64}, Size{5, 3}, Size{1, 1}, Size{64, 1}, Size{0, 4}}) {
    const auto pixels = tools::SampleIconPixels(size.width, size.height, 1, true);
    for (const tools::TgaForm& form : tools::EveryForm()) {
      SCOPED_TRACE(::testing::Message() << form.name << " " << size.width << "x" << size.height);
      Bytes file = tools::TgaFileInForm(form, size.width, size.height, pixels);
      // A colour map's first entry may have another index than 0 (header bytes 3 and 4): the
      // map holds as many entries all the same, and its indices stay as they are.
      for (const std::uint8_t first : {std::uint8_t{0}, std::uint8_t{3}}) {
        SCOPED_TRACE(::testing::Message() << "colour map's first index " << int{first});
        if (first != 0 && file[1] == 0) continue;  // no colour map
        file[3] = first;
        ASSERT_EQ(testing::ExpectedVerdict(file), testing::Verdict::kCopy);
        const Bytes copy = Convert(file);
        EXPECT_EQ(copy, DisabledCopyOf(file));
        EXPECT_EQ(copy.size(), file.size());
      }
    }
  }
}

// `raw`, an uncompressed file of `rle_type`'s twin form, as a run-length encoded file of
// `rle_type` with one raw packet a pixel; with `over_long`, the last packet counts one pixel more
// than is left, and holds a value for it too. Far larger than the usual icon, for 24- and 32-bit
// values: the first read does not hold it.
Bytes OnePixelPerPacket(const Bytes& raw, std::uint8_t rle_type, std::size_t value_size,
                        bool over_long) {
  // Header bytes 5 and 6: the colour map's entries, little-endian; byte 7: bits an entry.
  const std::size_t colour_map_bytes = (std::size_t{raw[5]} + 256u * raw[6]) * ((raw[7] + 7u) / 8u);
  const std::size_t data = 18u + raw[0] + colour_map_bytes;
  Bytes rle(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(data));
  rle[2] = rle_type;
  const std::size_t pixels = (raw.size() - data) / value_size;
  for (std::size_t i = 0; i < pixels; ++i) {
    const bool last = i + 1 == pixels;
    rle.push_back(last && over_long ? 1 : 0);  // a raw packet of one pixel, or of two
    const auto value = raw.begin() + static_cast<std::ptrdiff_t>(data + i * value_size);
    rle.insert(rle.end(), value, value + static_cast<std::ptrdiff_t>(value_size));
    if (last && over_long)
      rle.insert(rle.end(), value, value + static_cast<std::ptrdiff_t>(value_size));
  }
  return rle;
}

TEST_F(TgaImageTest, RunLengthEncodedIconsLargerThanTheFirstReadAreCopiedWhole) {
  const auto pixels = tools::SampleIconPixels(64, 64, 2, true);
  int beyond_the_first_read = 0;
  for (const tools::TgaForm& form : tools::EveryForm()) {
    if (!form.rle()) continue;
    tools::TgaForm raw_form = form;
    raw_form.image_type = form.base_type();
    const Bytes raw = tools::TgaFileInForm(raw_form, 64, 64, pixels);
    const std::size_t value_size = (form.pixel_depth + 7u) / 8u;
    for (const bool over_long : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << form.name << (over_long ? ", over-long last packet" : ""));
      const Bytes file = OnePixelPerPacket(raw, form.image_type, value_size, over_long);
      beyond_the_first_read += file.size() > 18u + 4u * 64u * 64u ? 1 : 0;
      const Bytes copy = Convert(file);
      EXPECT_EQ(copy, DisabledCopyOf(file));
      EXPECT_EQ(copy.size(), file.size());
    }
  }
  EXPECT_GE(beyond_the_first_read, 6) << "too few files reach the second read";
}

TEST_F(TgaImageTest, ImageWithoutPixelsGivesItsHeaderUnchanged) {
  for (const Bytes& header : {Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 32, 0x21},
                              Bytes{0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 24, 0x21}}) {
    SCOPED_TRACE(static_cast<int>(header[12]));
    EXPECT_EQ(Convert(header), header);
  }
}

TEST_F(TgaImageTest, ReadsTheSizeLittleEndian) {
  struct Case {
    std::uint8_t width_low, width_high, height_low, height_high;
    std::int32_t width, height;
  };
  constexpr Case kCases[] = {
      {0x40, 0x00, 0x01, 0x00, 64, 1},
      {0x01, 0x02, 0x03, 0x04, 0x0201, 0x0403},
      {0xFF, 0xFF, 0xFF, 0xFF, 65535, 65535},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.width);
    WriteFile(Path("size.tga"), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, c.width_low, c.width_high,
                                 c.height_low, c.height_high});
    const TgaImage image(Path("size.tga"));
    ASSERT_EQ(image.status(), LoadResult::kOk);
    std::int32_t width = -1;
    std::int32_t height = -1;
    image.GetSize(width, height);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
  }
}

TEST_F(TgaImageTest, ShortFilesAreTruncatedNotPadded) {
  const Bytes whole = Concat(kOddHeader2x2, kPixels2x2);  // 34 bytes
  struct Case {
    std::size_t length;
    LoadResult open, read;
  };
  constexpr Case kCases[] = {
      {0, LoadResult::kTruncated, LoadResult::kOk},  {15, LoadResult::kTruncated, LoadResult::kOk},
      {16, LoadResult::kOk, LoadResult::kTruncated}, {17, LoadResult::kOk, LoadResult::kTruncated},
      {33, LoadResult::kOk, LoadResult::kTruncated}, {34, LoadResult::kOk, LoadResult::kOk},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.length);
    WriteFile(Path("short.tga"), Bytes(whole.begin(), whole.begin() + static_cast<long>(c.length)));
    TgaImage image(Path("short.tga"));
    EXPECT_EQ(image.status(), c.open);
    if (image.status() == LoadResult::kOk) {
      EXPECT_EQ(image.ReadData(), c.read);
    }
  }
}

// A file cut anywhere after its header, in its image ID, its colour map, its image data or
// inside an RLE packet, is truncated: no form is padded.
TEST_F(TgaImageTest, EveryFormCutShortIsTruncated) {
  const auto pixels = tools::SampleIconPixels(4, 3, 2, true);
  for (const tools::TgaForm& form : tools::EveryForm()) {
    SCOPED_TRACE(form.name);
    const Bytes file = tools::TgaFileInForm(form, 4, 3, pixels);
    for (std::size_t length = 18; length < file.size(); ++length) {
      SCOPED_TRACE(length);
      ASSERT_EQ(ReadResult(Bytes(file.begin(), file.begin() + static_cast<long>(length))),
                LoadResult::kTruncated);
    }
  }
  // A last raw packet that holds more values than the file has left, though the pixels need
  // fewer.
  EXPECT_EQ(ReadResult(Concat(Header(11, 8, 2, 1), {0x04, 0, 1, 2})), LoadResult::kTruncated);
}

TEST_F(TgaImageTest, HeadersOfOtherFormsAreUnsupported) {
  struct Case {
    const char* what;
    Bytes header;
  };
  const Case kCases[] = {
      {"no image data (type 0)", Header(0, 32, 1, 1)},
      {"type 32", Header(32, 32, 1, 1)},
      {"type 33", Header(33, 8, 1, 1)},
      {"type 8", Header(8, 32, 1, 1)},
      {"type 255", Header(255, 32, 1, 1)},
      {"true colour at 8 bits", Header(2, 8, 1, 1)},
      {"true colour at 0 bits", Header(2, 0, 1, 1)},
      {"RLE true colour at 33 bits", Header(10, 33, 1, 1)},
      {"1-bit greyscale", Header(3, 1, 1, 1)},
      {"24-bit greyscale", Header(11, 24, 1, 1)},
      {"24-bit indices", Header(1, 24, 1, 1, 0, 1, 1, 24)},
      {"colour-mapped without a colour map", Header(1, 8, 1, 1)},
      {"colour-mapped with no entries", Header(9, 8, 1, 1, 0, 1, 0, 24)},
      {"colour-map type 2", Header(2, 32, 1, 1, 0, 2, 1, 24)},
      {"12-bit colour-map entries", Header(1, 8, 1, 1, 0, 1, 1, 12)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Long enough for any of these forms, so only the header can be at fault.
    EXPECT_EQ(ReadResult(Concat(c.header, Bytes(64, 0))), LoadResult::kUnsupported);
  }
  // The header must be whole before its form is judged.
  const Bytes header = Header(0, 32, 1, 1);
  EXPECT_EQ(ReadResult(Bytes(header.begin(), header.end() - 1)), LoadResult::kTruncated);
}

TEST_F(TgaImageTest, HugeClaimsInWholeHeadersAreTruncatedFiles) {
  // Whole headers, so the claims are read: 65535 x 65535 32-bit pixels (about 17 GB), and a
  // colour map of 65535 32-bit entries, each in a file of 18 bytes. That no memory is asked for
  // them is measured by AllocationTest and, with an address-space limit, by TgaImageLinuxTest.
  EXPECT_EQ(ReadResult({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8}),
            LoadResult::kTruncated);
  EXPECT_EQ(ReadResult({0, 1, 1, 0, 0, 0xFF, 0xFF, 32, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0}),
            LoadResult::kTruncated);
}

TEST_F(TgaImageTest, ReportsFilesThatCannotBeOpened) {
  EXPECT_EQ(TgaImage(Path("missing.tga")).status(), LoadResult::kCannotOpen);
  std::filesystem::create_directory(Path("folder.tga"));
  EXPECT_EQ(TgaImage(Path("folder.tga")).status(), LoadResult::kCannotOpen);
}

TEST_F(TgaImageTest, SaveNeverReplacesAnExistingFile) {
  WriteFile(Path("in.tga"), Concat(kOddHeader2x2, kPixels2x2));
  TgaImage image(Path("in.tga"));
  ASSERT_EQ(image.ReadData(), LoadResult::kOk);
  WriteFile(Path("taken.tga"), {'k', 'e', 'e', 'p'});
  EXPECT_EQ(SaveNamed(image, Path("taken.tga")), SaveResult::kCannotCreate);
  EXPECT_EQ(ReadBytes(Path("taken.tga")), (Bytes{'k', 'e', 'e', 'p'}));
}

}  // namespace
}  // namespace btndim
