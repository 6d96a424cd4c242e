#include "image/tga_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"
#include "tools/tga_bytes.h"

namespace btndim {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteFile;

// A 2 x 2 image whose header has an unusual value in every copied field: ID length 7, colour-map
// type 1, image type 10, colour-map fields (first entry, length, entry size) 1..5, x-origin 0x0201,
// y-origin 0x0403, descriptor 0x28. Laid out by field and by pixel.
// clang-format off
const Bytes kOddHeader2x2 = {7, 1, 10, 1, 2, 3, 4, 5, 0x01, 0x02, 0x03, 0x04,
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
    EXPECT_EQ(image.Save(Path("out.tga")), SaveResult::kOk);
    EXPECT_EQ(ReadBytes(Path("in.tga")), input) << "the input changed";
    return ReadBytes(Path("out.tga")).value_or(Bytes{});
  }

  TempDir dir_;
};

TEST_F(TgaImageTest, CopiesEveryHeaderByteAndMapsOnlyColourChannels) {
  EXPECT_EQ(Convert(Concat(kOddHeader2x2, kPixels2x2)), Concat(kOddHeader2x2, kDisabledPixels2x2));
}

TEST_F(TgaImageTest, DropsWhateverFollowsThePixels) {
  const Bytes footer(26, 0xEE);
  EXPECT_EQ(Convert(Concat(Concat(kOddHeader2x2, kPixels2x2), footer)),
            Concat(kOddHeader2x2, kDisabledPixels2x2));
}

TEST_F(TgaImageTest, MapsThePixelDepthByteButNotTheDescriptor) {
  // Depth 33 maps to 28; the descriptor 0x21 would map to 28 too, but stays.
  const Bytes header = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 33, 0x21};
  EXPECT_EQ(Convert(Concat(header, {200, 100, 50, 9})),
            Concat({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 28, 0x21}, {112, 61, 36, 9}));
}

TEST_F(TgaImageTest, ImageWithoutPixelsGivesItsHeaderUnchanged) {
  for (const Bytes& header : {Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 33, 0x21},
                              Bytes{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 33, 0x21}}) {
    SCOPED_TRACE(static_cast<int>(header[12]));
    EXPECT_EQ(Convert(header), header);
  }
}

TEST_F(TgaImageTest, MapsEveryPixelOfAFullSizeIcon) {
  std::vector<tools::Bgra> pixels(64 * 64, tools::Bgra{255, 128, 0, 77});
  pixels.back() = {1, 32, 127, 200};
  Bytes expected = tools::TgaHeader(64, 64);
  for (std::size_t i = 0; i + 1 < pixels.size(); ++i) {
    expected.insert(expected.end(), {139, 76, 11, 77});
  }
  expected.insert(expected.end(), {13, 32, 75, 200});
  EXPECT_EQ(Convert(tools::TgaFile(64, 64, pixels)), expected);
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

TEST_F(TgaImageTest, HugeClaimedSizeIsRejectedWithoutAllocating) {
  // 16 bytes that claim 65535 x 65535 pixels, a block of about 17 GB. Allocating it first would
  // take the memory or throw; the size check must come first.
  WriteFile(Path("huge.tga"), {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
  TgaImage image(Path("huge.tga"));
  ASSERT_EQ(image.status(), LoadResult::kOk);
  EXPECT_EQ(image.ReadData(), LoadResult::kTruncated);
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
  EXPECT_EQ(image.Save(Path("taken.tga")), SaveResult::kCannotCreate);
  EXPECT_EQ(ReadBytes(Path("taken.tga")), (Bytes{'k', 'e', 'e', 'p'}));
}

}  // namespace
}  // namespace btndim
