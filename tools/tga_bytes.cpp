/*
 * Builds TGA files in memory and writes them to disk. TgaPrelude lays out the 18-byte header with
 * the image ID and colour map behind it; TgaFile adds uncompressed pixels to that, while RleEncode
 * only turns values into packets, which its caller has to place after a prelude.
 */
#include "tools/tga_bytes.h"

#include <algorithm>
#include <cstring>
#include <fstream>

namespace btndim::tools {
namespace {

// Low byte first, as TGA stores its numbers: 0x0102 becomes 02 01.
void Append16(Bytes& bytes, std::uint16_t value) {
  bytes.push_back(static_cast<std::uint8_t>(value & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

}  // namespace

// The order of the appends is the file layout. The ID's length goes into one byte, so it can be at
// most 255 bytes long, and the colour map fields are written as given, not derived from
// colour_map.
Bytes TgaPrelude(const TgaFields& fields) {
  Bytes bytes = {static_cast<std::uint8_t>(fields.image_id.size()), fields.colour_map_type,
                 fields.image_type};
  Append16(bytes, fields.colour_map_first);
  Append16(bytes, fields.colour_map_length);
  bytes.push_back(fields.colour_map_entry_size);
  Append16(bytes, fields.x_origin);
  Append16(bytes, fields.y_origin);
  Append16(bytes, fields.width);
  Append16(bytes, fields.height);
  bytes.push_back(fields.pixel_depth);
  bytes.push_back(fields.descriptor);
  bytes.insert(bytes.end(), fields.image_id.begin(), fields.image_id.end());
  bytes.insert(bytes.end(), fields.colour_map.begin(), fields.colour_map.end());
  return bytes;
}

Bytes Uncompressed32Header(std::uint16_t width, std::uint16_t height) {
  TgaFields fields;
  fields.width = width;
  fields.height = height;
  return TgaPrelude(fields);
}

Bytes TgaFile(std::uint16_t width, std::uint16_t height, const std::vector<Bgra>& pixels) {
  Bytes bytes = Uncompressed32Header(width, height);
  bytes.reserve(bytes.size() + 4 * pixels.size());
  for (const Bgra& p : pixels) bytes.insert(bytes.end(), {p.blue, p.green, p.red, p.alpha});
  return bytes;
}

// Both lengths must be above zero; line_length counts values, not bytes. With one-byte values A A
// A B C C on one line, the packets are 82 A, 00 B, 81 C.
Bytes RleEncode(const Bytes& values, std::size_t value_size, std::size_t line_length,
                bool cross_lines) {
  const std::size_t count = values.size() / value_size;
  auto same = [&](std::size_t a, std::size_t b) {
    return std::memcmp(&values[a * value_size], &values[b * value_size], value_size) == 0;
  };
  Bytes packets;
  std::size_t i = 0;
  while (i < count) {
    std::size_t end = count;
    // Stops the packet at the end of the current line: with lines of 4, i = 5 gives 8.
    if (!cross_lines) end = std::min(count, (i / line_length + 1) * line_length);
    // A packet stores its count less one in seven bits, so 128 values is the most.
    end = std::min(end, i + 128);
    std::size_t run = 1;
    while (i + run < end && same(i, i + run)) ++run;
    if (run >= 2) {
      packets.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
      packets.insert(packets.end(), values.begin() + static_cast<long>(i * value_size),
                     values.begin() + static_cast<long>((i + 1) * value_size));
      i += run;
      continue;
    }
    // A raw packet up to the next pair of equal values.
    std::size_t raw = 1;
    while (i + raw < end && !(i + raw + 1 < end && same(i + raw, i + raw + 1))) ++raw;
    packets.push_back(static_cast<std::uint8_t>(raw - 1));
    packets.insert(packets.end(), values.begin() + static_cast<long>(i * value_size),
                   values.begin() + static_cast<long>((i + raw) * value_size));
    i += raw;
  }
  return packets;
}

bool WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so a late write failure shows in the state tested next; a failed
  // open shows there too.
  out.close();
  return static_cast<bool>(out);
}

}  // namespace btndim::tools
