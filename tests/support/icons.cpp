/*
 * Predicts the verdict on a TGA file and the bytes of its copy. Examine() walks the header, colour
 * map and image data once and records the offsets in Parts. DisabledCopyOf() then cuts the file at
 * those offsets and maps each colour value in place through MapValue(). The offsets are proven to
 * lie inside the file only when the verdict is kCopy.
 */
#include "tests/support/icons.h"

#include <cstddef>
#include <optional>

#include "image/disabled_channel.h"
#include "tests/support/five_bit_map.h"
#include "tools/sample_icon.h"
#include "tools/tga_bytes.h"

namespace btndim::testing {
namespace {

// How a stored value holds its colour.
enum class Kind { kIndex, kGrey, kGreyAlpha, kBgr555, kBgr, kBgra };

struct Value {
  Kind kind;
  std::size_t size;  // bytes
};

std::optional<Value> PixelValue(int image_type, int depth) {
  switch (image_type) {
    case 1:
    case 9:
      if (depth == 8 || depth == 16) return Value{Kind::kIndex, std::size_t(depth) / 8};
      return std::nullopt;
    case 2:
    case 10:
      if (depth == 15 || depth == 16) return Value{Kind::kBgr555, 2};
      if (depth == 24) return Value{Kind::kBgr, 3};
      if (depth == 32) return Value{Kind::kBgra, 4};
      return std::nullopt;
    case 3:
    case 11:
      if (depth == 8) return Value{Kind::kGrey, 1};
      if (depth == 16) return Value{Kind::kGreyAlpha, 2};
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

std::optional<Value> EntryValue(int bits) {
  if (bits == 8) return Value{Kind::kGrey, 1};
  if (bits == 15 || bits == 16) return Value{Kind::kBgr555, 2};
  if (bits == 24) return Value{Kind::kBgr, 3};
  if (bits == 32) return Value{Kind::kBgra, 4};
  return std::nullopt;
}

// A file's parts, as far as they are complete.
struct Parts {
  // Starts as truncated, so each early return of Examine() for a short file needs no assignment.
  Verdict verdict = Verdict::kTruncated;
  std::size_t map_at = 0, map_entries = 0;
  Value entry{Kind::kBgr, 3};
  std::size_t data_at = 0, pixels = 0, end = 0;
  Value pixel{Kind::kBgra, 4};
  bool rle = false;
};

int Field16(const Bytes& file, std::size_t at) { return file[at] | file[at + 1] << 8; }

// The order of the checks decides the verdict when several apply: a 16-byte file with width 65 is
// too big, not truncated, because the size fields end at byte 16 and are judged before the full
// 18-byte header is required.
Parts Examine(const Bytes& file) {
  Parts parts;
  if (file.size() < 16) return parts;
  const int width = Field16(file, 12);
  const int height = Field16(file, 14);
  if (width > 64 || height > 64) {
    parts.verdict = Verdict::kTooBig;
    return parts;
  }
  if (file.size() < 18) return parts;
  const int image_type = file[2];
  const std::optional<Value> pixel = PixelValue(image_type, file[16]);
  const int map_type = file[1];
  parts.map_entries = map_type == 1 ? static_cast<std::size_t>(Field16(file, 5)) : 0;
  const bool mapped = image_type == 1 || image_type == 9;
  const std::optional<Value> entry = EntryValue(file[7]);
  // A bad entry size counts only when the map has entries. An empty map is fine for direct
  // colours, but not for indexed pixels.
  if (!pixel || map_type > 1 || (mapped && parts.map_entries == 0) ||
      (parts.map_entries > 0 && !entry)) {
    parts.verdict = Verdict::kUnsupported;
    return parts;
  }
  parts.pixel = *pixel;
  if (entry) parts.entry = *entry;
  parts.rle = image_type >= 9;
  parts.pixels = static_cast<std::size_t>(width * height);
  // Byte 0 gives the length of an ID field between header and map. With no ID and 256 entries of 3
  // bytes, the image data starts at 18 + 768 = 786.
  parts.map_at = 18 + std::size_t{file[0]};
  parts.data_at = parts.map_at + parts.map_entries * parts.entry.size;
  if (file.size() < parts.data_at) return parts;
  if (!parts.rle) {
    parts.end = parts.data_at + parts.pixels * parts.pixel.size;
    if (file.size() < parts.end) return parts;
  } else {
    std::size_t at = parts.data_at;
    for (std::size_t covered = 0; covered < parts.pixels;) {
      if (at >= file.size()) return parts;
      const int header = file[at++];
      // The low seven bits hold the count less one: 0x83 is a run of 4 pixels with one stored
      // value, 0x03 is 4 values stored in full.
      const std::size_t count = std::size_t(header & 127) + 1;
      const std::size_t bytes = (header >= 128 ? 1 : count) * parts.pixel.size;
      // Here `at` is at most the file size, so the subtraction can't wrap.
      if (file.size() - at < bytes) return parts;
      at += bytes;
      covered += count;
    }
    // A last packet may cover more pixels than the image has; it still belongs to the data whole.
    parts.end = at;
  }
  parts.verdict = Verdict::kCopy;
  return parts;
}

std::uint8_t Map8(std::uint8_t value) { return static_cast<std::uint8_t>(DisabledChannel(value)); }

int Map5(int value) { return kDisabledFiveBit[value]; }

void MapValue(std::uint8_t* value, Kind kind) {
  switch (kind) {
    // An index stays as it is; its colour changes through the map entry.
    case Kind::kIndex:
      break;
    case Kind::kGrey:
    case Kind::kGreyAlpha:
      // The second byte of kGreyAlpha is alpha and is kept.
      value[0] = Map8(value[0]);
      break;
    case Kind::kBgr555: {
      const int bits = value[0] | value[1] << 8;
      // The top bit is kept and each channel mapped alone: 0xFFFF has three channels of 31, each
      // becomes 17, giving 0xC631.
      const int mapped = (bits & 0x8000) | Map5(bits >> 10 & 31) << 10 | Map5(bits >> 5 & 31) << 5 |
                         Map5(bits & 31);
      value[0] = static_cast<std::uint8_t>(mapped & 0xFF);
      value[1] = static_cast<std::uint8_t>(mapped >> 8);
      break;
    }
    case Kind::kBgr:
    case Kind::kBgra:
      // Stops at three, so the alpha byte of kBgra is kept.
      for (int channel = 0; channel < 3; ++channel) value[channel] = Map8(value[channel]);
      break;
  }
}

}  // namespace

Bytes Icon(std::uint16_t width, std::uint16_t height, unsigned seed) {
  return tools::TgaFile(width, height, tools::SampleIconPixels(width, height, seed, true));
}

Verdict ExpectedVerdict(const Bytes& file) { return Examine(file).verdict; }

Bytes DisabledCopyOf(const Bytes& file) {
  const Parts parts = Examine(file);
  Bytes copy(file.begin(), file.begin() + static_cast<long>(parts.end));
  // Map entries are changed even when the pixels hold direct colours and don't use them.
  for (std::size_t i = 0; i < parts.map_entries; ++i) {
    MapValue(&copy[parts.map_at + i * parts.entry.size], parts.entry.kind);
  }
  if (!parts.rle) {
    for (std::size_t i = 0; i < parts.pixels; ++i) {
      MapValue(&copy[parts.data_at + i * parts.pixel.size], parts.pixel.kind);
    }
    return copy;
  }
  // Examine() has already walked these packets to `end`, so no bounds are checked again. Packet
  // headers stay unchanged, and the value of a run is mapped once.
  for (std::size_t at = parts.data_at; at < parts.end;) {
    const int header = copy[at++];
    const std::size_t values = header >= 128 ? 1 : std::size_t(header & 127) + 1;
    for (std::size_t i = 0; i < values; ++i, at += parts.pixel.size) {
      MapValue(&copy[at], parts.pixel.kind);
    }
  }
  return copy;
}

}  // namespace btndim::testing
