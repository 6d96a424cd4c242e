// Every form's source and copy decoded by a TGA reader that is not ours (stb_image): every
// decoded pixel of the copy must be the source's with the disabled-look map applied and alpha
// kept. This checks what a reader shows, apart from the bytes the other tests compare.

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#include <stb_image.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image/disabled_channel.h"
#include "image/tga_image.h"
#include "tests/support/file_bytes.h"
#include "tests/support/five_bit_map.h"
#include "tests/support/saved_image.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_icon.h"
#include "tools/tga_forms.h"

namespace btndim {
namespace {

using testing::SaveNamed;

using Bytes = std::vector<std::uint8_t>;

struct Decoded {
  int width = 0, height = 0, channels = 0;
  std::vector<std::uint8_t> pixels;
};

Decoded Decode(const Bytes& file) {
  Decoded decoded;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &decoded.width,
                            &decoded.height, &decoded.channels, 0),
      stbi_image_free);
  if (pixels) {
    decoded.pixels.assign(pixels.get(),
                          pixels.get() + decoded.width * decoded.height * decoded.channels);
  }
  return decoded;
}

// stb_image widens a 5-bit channel as v * 255 / 31; the copy's channel is the source's 5-bit
// value in its disabled look, widened the same way.
std::uint8_t Disabled5BitAsDecoded(std::uint8_t decoded) {
  int v = 0;
  while (v * 255 / 31 != decoded) ++v;  // stb's widening is one to one
  return static_cast<std::uint8_t>(testing::kDisabledFiveBit[v] * 255 / 31);
}

bool FiveBitChannels(const tools::TgaForm& form) {
  const bool mapped = form.base_type() == tools::kColourMapped;
  const int depth = mapped ? form.colour_map_entry_size : form.pixel_depth;
  return form.base_type() != tools::kGreyscale && (depth == 15 || depth == 16);
}

Bytes CopyOf(const testing::TempDir& dir, const Bytes& file) {
  const std::string in = (dir / "in.tga").string();
  const std::string out = (dir / "out.tga").string();
  std::filesystem::remove(out);
  testing::WriteFile(in, file);
  TgaImage image(in);
  EXPECT_EQ(image.ReadData(), LoadResult::kOk);
  image.MakeDisabled();
  EXPECT_EQ(SaveNamed(image, out), SaveResult::kOk);
  return testing::ReadBytes(out).value_or(Bytes{});
}

TEST(IndependentDecoderTest, EveryDecodedPixelOfTheCopyIsTheSourcesDisabled) {
  const testing::TempDir dir;
  for (const std::uint16_t side : {std::uint16_t{64}, std::uint16_t{7}}) {
    const auto picture = tools::SampleIconPixels(side, side, 3, true);
    for (const tools::TgaForm& form : tools::EveryForm()) {
      // stb_image refuses a colour map in a true-colour or greyscale file; it reads the rest.
      if (form.base_type() != tools::kColourMapped && form.colour_map_entry_size != 0) continue;
      SCOPED_TRACE(::testing::Message() << form.name << " " << side << "x" << side);
      const Bytes file = tools::TgaFileInForm(form, side, side, picture);
      const Decoded source = Decode(file);
      const Decoded copy = Decode(CopyOf(dir, file));
      ASSERT_FALSE(source.pixels.empty()) << stbi_failure_reason();
      ASSERT_FALSE(copy.pixels.empty()) << stbi_failure_reason();
      ASSERT_EQ(copy.width, side);
      ASSERT_EQ(copy.height, side);
      ASSERT_EQ(copy.channels, source.channels);
      // Grey and alpha, RGB, or RGB and alpha: alpha is the last channel when there is one.
      const bool has_alpha = source.channels == 2 || source.channels == 4;
      const bool five_bits = FiveBitChannels(form);
      for (std::size_t i = 0; i < source.pixels.size(); ++i) {
        const std::uint8_t was = source.pixels[i];
        const bool alpha = has_alpha && i % static_cast<std::size_t>(source.channels) ==
                                            static_cast<std::size_t>(source.channels - 1);
        const std::uint8_t expected = alpha       ? was
                                      : five_bits ? Disabled5BitAsDecoded(was)
                                                  : static_cast<std::uint8_t>(DisabledChannel(was));
        ASSERT_EQ(copy.pixels[i], expected) << "value " << i;
      }
    }
  }
}

}  // namespace
}  // namespace btndim
