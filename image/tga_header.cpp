/*
 * Builds a TgaHeader from the raw bytes one field at a time, so struct padding and the machine's
 * byte order play no part.
 */
#include "image/tga_header.h"

namespace btndim {

TgaHeader DecodeTgaHeader(const std::uint8_t* bytes) {
  TgaHeader header;
  header.id_length = bytes[0];
  header.colour_map_type = bytes[1];
  header.image_type = bytes[2];
  // Offsets 3 and 5 are odd, hence byte-wise assembly: 0x40, 0x01 gives 0x0140.
  header.colour_map_first = LittleEndian16(&bytes[3]);
  header.colour_map_length = LittleEndian16(&bytes[5]);
  header.colour_map_entry_size = bytes[7];
  header.x_origin = LittleEndian16(&bytes[8]);
  header.y_origin = LittleEndian16(&bytes[10]);
  header.width = LittleEndian16(&bytes[kTgaWidthOffset]);
  header.height = LittleEndian16(&bytes[kTgaHeightOffset]);
  header.pixel_depth = bytes[16];
  header.descriptor = bytes[17];
  return header;
}

}  // namespace btndim
