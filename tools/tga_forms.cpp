#include "tools/tga_forms.h"

#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

namespace btndim::tools {
namespace {

struct ByChannels {
  bool operator()(const Bgra& a, const Bgra& b) const {
    return std::tie(a.blue, a.green, a.red, a.alpha) < std::tie(b.blue, b.green, b.red, b.alpha);
  }
};

std::uint8_t Luminance(const Bgra& p) {
  return static_cast<std::uint8_t>((p.red * 77 + p.green * 150 + p.blue * 29) >> 8);
}

// One value of `depth` bits: true colour, or grey when `grey` is set.
void AppendValue(Bytes& out, const Bgra& p, std::uint8_t depth, bool grey) {
  if (grey) {
    out.push_back(Luminance(p));
    if (depth == 16) out.push_back(p.alpha);
    return;
  }
  switch (depth) {
    case 15:
    case 16: {
      unsigned bits = static_cast<unsigned>(p.red >> 3) << 10 |
                      static_cast<unsigned>(p.green >> 3) << 5 | static_cast<unsigned>(p.blue >> 3);
      if (depth == 16 && p.alpha >= 128) bits |= 0x8000;
      out.push_back(static_cast<std::uint8_t>(bits));
      out.push_back(static_cast<std::uint8_t>(bits >> 8));
      break;
    }
    case 24:
      out.insert(out.end(), {p.blue, p.green, p.red});
      break;
    default:
      out.insert(out.end(), {p.blue, p.green, p.red, p.alpha});
      break;
  }
}

// Cut to fit 256 entries: 4 levels a channel (64 colours), opaque or clear.
Bgra Coarse(const Bgra& p) {
  auto level = [](std::uint8_t c) { return static_cast<std::uint8_t>((c & 0xC0) | 0x20); };
  return {level(p.blue), level(p.green), level(p.red),
          static_cast<std::uint8_t>(p.alpha >= 128 ? 255 : 0)};
}

const Bytes kImageId = {'b', 't', 'n', 'd', 'i', 'm', ' ', 't', 'e', 's',
                        't', ' ', 'i', 'c', 'o', 'n', 0,   1,   32,  200};

// What a form has beyond its type and depths; any of them together.
enum Extra : unsigned {
  kPlain = 0,
  kWithImageId = 1,    // an image ID before the colour map
  kBottomUp = 2,       // bottom row first
  kPacketsInRows = 4,  // RLE packets end with their scan line
};
constexpr std::uint8_t kNoMap = 0;

TgaForm Form(const char* name, unsigned image_type, std::uint8_t pixel_depth,
             std::uint8_t colour_map_entry_size = kNoMap, unsigned extras = kPlain) {
  return {name,
          static_cast<std::uint8_t>(image_type),
          pixel_depth,
          colour_map_entry_size,
          (extras & kWithImageId) != 0,
          (extras & kBottomUp) != 0,
          (extras & kPacketsInRows) == 0};
}

}  // namespace

const std::vector<TgaForm>& EveryForm() {
  static const std::vector<TgaForm> forms = {
      // True colour: pixel depth.
      Form("raw32", kTrueColour, 32),
      Form("rle32", kRle | kTrueColour, 32),
      Form("rle32lines", kRle | kTrueColour, 32, kNoMap, kPacketsInRows),
      Form("raw24", kTrueColour, 24, kNoMap, kBottomUp),
      Form("rle24", kRle | kTrueColour, 24, kNoMap, kBottomUp),
      Form("raw16", kTrueColour, 16),
      Form("rle16", kRle | kTrueColour, 16),
      Form("raw15", kTrueColour, 15),
      Form("rle15", kRle | kTrueColour, 15, kNoMap, kBottomUp),
      // Greyscale: pixel depth (16: grey and alpha).
      Form("grey8", kGreyscale, 8),
      Form("rlegrey8", kRle | kGreyscale, 8),
      Form("grey16", kGreyscale, 16),
      Form("rlegrey16", kRle | kGreyscale, 16, kNoMap, kBottomUp),
      // Colour-mapped: index depth, entry depth.
      Form("mapped8x24", kColourMapped, 8, 24),
      Form("rlemapped8x24", kRle | kColourMapped, 8, 24, kBottomUp),
      Form("mapped8x32", kColourMapped, 8, 32),
      Form("rlemapped8x32", kRle | kColourMapped, 8, 32),
      Form("mapped8x16", kColourMapped, 8, 16),
      Form("mapped8x15", kColourMapped, 8, 15),
      Form("mapped8x8", kColourMapped, 8, 8),
      Form("mapped16x24", kColourMapped, 16, 24),
      Form("rlemapped16x32", kRle | kColourMapped, 16, 32),
      // With an image ID.
      Form("id32", kTrueColour, 32, kNoMap, kWithImageId),
      Form("rleid24", kRle | kTrueColour, 24, kNoMap, kWithImageId | kBottomUp),
      Form("rleidmapped8x24", kRle | kColourMapped, 8, 24, kWithImageId),
      // A colour map the pixels do not use.
      Form("raw32withmap", kTrueColour, 32, 24),
      Form("rlegrey8withmap", kRle | kGreyscale, 8, 32, kWithImageId),
  };
  return forms;
}

Bytes TgaFileInForm(const TgaForm& form, std::uint16_t width, std::uint16_t height,
                    const std::vector<Bgra>& pixels) {
  const bool mapped = form.base_type() == kColourMapped;
  const bool grey = form.base_type() == kGreyscale;
  const std::size_t pixel_count = std::size_t{width} * height;

  TgaFields fields;
  fields.image_type = form.image_type;
  fields.width = width;
  fields.height = height;
  fields.pixel_depth = form.pixel_depth;
  if (form.image_id) fields.image_id = kImageId;
  // Alpha bits: 8 where a byte holds alpha, 1 for 16-bit colour, else none.
  std::uint8_t alpha_bits = 0;
  const std::uint8_t colour_depth = mapped ? form.colour_map_entry_size : form.pixel_depth;
  if (colour_depth == 32 || (grey && colour_depth == 16)) alpha_bits = 8;
  if (!grey && colour_depth == 16) alpha_bits = 1;
  fields.descriptor = static_cast<std::uint8_t>(alpha_bits | (form.bottom_up ? 0x00 : 0x20));

  // Rows in storage order.
  std::vector<Bgra> stored;
  stored.reserve(pixel_count);
  for (std::size_t row = 0; row < height; ++row) {
    const std::size_t from = form.bottom_up ? height - 1 - row : row;
    stored.insert(stored.end(), pixels.begin() + static_cast<long>(from * width),
                  pixels.begin() + static_cast<long>((from + 1) * width));
  }

  Bytes values;
  if (mapped) {
    std::map<Bgra, std::size_t, ByChannels> index_of;
    std::vector<Bgra> entries;
    for (Bgra& p : stored) {
      if (form.pixel_depth == 8) p = Coarse(p);
      if (index_of.emplace(p, entries.size()).second) entries.push_back(p);
    }
    for (const Bgra& p : stored) {
      const std::size_t index = index_of[p];
      values.push_back(static_cast<std::uint8_t>(index));
      if (form.pixel_depth == 16) values.push_back(static_cast<std::uint8_t>(index >> 8));
    }
    if (entries.empty()) entries.push_back({});  // a colour-mapped file has one entry at least
    for (const Bgra& entry : entries) {
      AppendValue(fields.colour_map, entry, form.colour_map_entry_size,
                  form.colour_map_entry_size == 8);
    }
    fields.colour_map_length = static_cast<std::uint16_t>(entries.size());
  } else {
    for (const Bgra& p : stored) AppendValue(values, p, form.pixel_depth, grey);
    if (form.colour_map_entry_size != 0) {
      // A colour map that the pixels don't use, as some writers leave in true-colour files: a
      // grey ramp, so that a reader that looks grey values up in it still shows the picture.
      for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        AppendValue(fields.colour_map, Bgra{level, level, level, 255}, form.colour_map_entry_size,
                    form.colour_map_entry_size == 8);
      }
      fields.colour_map_length = 256;
    }
  }
  if (form.colour_map_entry_size != 0) {
    fields.colour_map_type = 1;
    fields.colour_map_entry_size = form.colour_map_entry_size;
  }

  Bytes file = TgaPrelude(fields);
  if (form.rle()) {
    const std::size_t value_size = (form.pixel_depth + 7u) / 8u;
    values = RleEncode(values, value_size, width, form.cross_lines);
  }
  file.insert(file.end(), values.begin(), values.end());
  return file;
}

const TgaForm& FormNamed(std::string_view name) {
  for (const TgaForm& form : EveryForm()) {
    if (name == form.name) return form;
  }
  throw std::invalid_argument("no TGA form named " + std::string(name));
}

}  // namespace btndim::tools
