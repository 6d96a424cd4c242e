#include "image/tga_layout.h"

namespace btndim {
namespace {

constexpr std::uint8_t kRleBit = 8;  // image types 9 to 11 are 1 to 3 run-length encoded

std::optional<ValueForm> PixelForm(std::uint8_t base_type, std::uint8_t depth) {
  switch (base_type) {
    case 1:  // colour-mapped: the pixels are indices
      if (depth == 8) return ValueForm::kIndex8;
      if (depth == 16) return ValueForm::kIndex16;
      break;
    case 2:
      if (depth == 15 || depth == 16) return ValueForm::kBgr555;
      if (depth == 24) return ValueForm::kBgr24;
      if (depth == 32) return ValueForm::kBgra32;
      break;
    case 3:
      if (depth == 8) return ValueForm::kGrey8;
      if (depth == 16) return ValueForm::kGreyAlpha16;
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::optional<ValueForm> ColourMapForm(std::uint8_t entry_size) {
  switch (entry_size) {
    case 8:
      return ValueForm::kGrey8;
    case 15:
    case 16:
      return ValueForm::kBgr555;
    case 24:
      return ValueForm::kBgr24;
    case 32:
      return ValueForm::kBgra32;
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<TgaLayout> LayoutOf(const TgaHeader& header) {
  TgaLayout layout;
  layout.run_length_encoded = (header.image_type & kRleBit) != 0;
  const auto base_type = static_cast<std::uint8_t>(header.image_type & ~kRleBit);
  const std::optional<ValueForm> pixel_form = PixelForm(base_type, header.pixel_depth);
  if (!pixel_form) return std::nullopt;  // also every image type but 1 to 3 and 9 to 11
  layout.pixel_form = *pixel_form;
  layout.pixel_count = std::uint64_t{header.width} * header.height;

  layout.colour_map_offset = kTgaHeaderSize + std::uint64_t{header.id_length};
  if (header.colour_map_type > 1) return std::nullopt;  // a layout we don't know
  if (header.colour_map_type == 1) {
    layout.colour_map_entries = header.colour_map_length;
  }
  // With colour-map type 0 the colour-map fields describe nothing and are ignored, as the format
  // says; they travel to the copy as they are.
  if (base_type == 1 && layout.colour_map_entries == 0) return std::nullopt;
  std::uint64_t colour_map_size = 0;
  if (layout.colour_map_entries > 0) {
    const std::optional<ValueForm> entry_form = ColourMapForm(header.colour_map_entry_size);
    if (!entry_form) return std::nullopt;
    layout.colour_map_form = *entry_form;
    colour_map_size = layout.colour_map_entries * ValueSize(*entry_form);
  }
  layout.image_data_offset = layout.colour_map_offset + colour_map_size;
  return layout;
}

}  // namespace btndim
