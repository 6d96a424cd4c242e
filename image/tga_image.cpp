#include "image/tga_image.h"

#include <algorithm>

#include "image/disabled_channel.h"
#include "platform/output_file.h"

namespace btndim {
namespace {

// File layout: 12 copied header bytes, width and height as unsigned 16-bit little-endian, then
// the data block from offset 16 (pixel depth, descriptor, 4 bytes per pixel).
constexpr std::size_t kWidthOffset = 12;
constexpr std::size_t kHeightOffset = 14;
constexpr std::size_t kDataOffset = 16;
constexpr std::size_t kDataPrefix = 2;  // pixel depth and image descriptor
constexpr std::size_t kBytesPerPixel = 4;
constexpr std::size_t kAlphaIndex = 3;

std::int32_t ReadLittleEndian16(const std::uint8_t* bytes) {
  return static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8));
}

void AppendLittleEndian16(std::vector<std::uint8_t>& out, std::int32_t value) {
  out.push_back(static_cast<std::uint8_t>(value % 256));
  out.push_back(static_cast<std::uint8_t>(value / 256));
}

constexpr std::array<std::uint8_t, 256> MakeDisabledTable() {
  std::array<std::uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v)
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(DisabledChannel(v));
  return table;
}

constexpr std::array<std::uint8_t, 256> kDisabledTable = MakeDisabledTable();

}  // namespace

TgaImage::TgaImage(const std::string& path) : file(InputFile::Open(path)) {
  if (!file) return;  // load_result stays kCannotOpen
  std::array<std::uint8_t, kDataOffset> leading{};
  const std::optional<std::size_t> got = file->Read(leading.data(), leading.size());
  if (!got) {
    load_result = LoadResult::kCannotRead;
  } else if (*got < leading.size()) {
    load_result = LoadResult::kTruncated;
  } else {
    std::copy_n(leading.begin(), kHeaderSize, header.begin());
    width = ReadLittleEndian16(&leading[kWidthOffset]);
    height = ReadLittleEndian16(&leading[kHeightOffset]);
    load_result = LoadResult::kOk;
  }
}

void TgaImage::GetSize(std::int32_t& width_out, std::int32_t& height_out) const {
  width_out = width;
  height_out = height;
}

LoadResult TgaImage::ReadData() {
  if (load_result != LoadResult::kOk) return load_result;
  // Both fields are at most 65535, so the block size (up to about 17 GB) needs 64 bits. Checking
  // it against the file's size first means a header that lies costs no memory.
  const std::uint64_t block_size = kDataPrefix + std::uint64_t{kBytesPerPixel} *
                                                     static_cast<std::uint64_t>(width) *
                                                     static_cast<std::uint64_t>(height);
  if (file->size() < kDataOffset + block_size) return LoadResult::kTruncated;

  data.resize(static_cast<std::size_t>(block_size));
  const std::optional<std::size_t> got = file->Read(data.data(), data.size());
  if (!got) return LoadResult::kCannotRead;
  // The file may have shrunk since it was opened.
  if (*got < data.size()) return LoadResult::kTruncated;
  return LoadResult::kOk;
}

void TgaImage::MakeDisabled() {
  if (width == 0 || height == 0 || data.size() < kDataPrefix) return;
  data[0] = kDisabledTable[data[0]];
  for (std::size_t i = kDataPrefix; i + kBytesPerPixel <= data.size(); i += kBytesPerPixel) {
    for (std::size_t channel = 0; channel < kAlphaIndex; ++channel) {
      data[i + channel] = kDisabledTable[data[i + channel]];
    }
  }
}

SaveResult TgaImage::Save(const std::string& path) const {
  std::optional<OutputFile> out = OutputFile::CreateNew(path);
  if (!out) return SaveResult::kCannotCreate;

  // One buffer, one write: the copy is the header as read and the data block, nothing more.
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kDataOffset + data.size());
  bytes.insert(bytes.end(), header.begin(), header.end());
  AppendLittleEndian16(bytes, width);
  AppendLittleEndian16(bytes, height);
  bytes.insert(bytes.end(), data.begin(), data.end());

  // An OutputFile that is not committed removes itself, so a failed copy leaves nothing behind.
  if (!out->Write(bytes.data(), bytes.size()) || !out->Commit()) return SaveResult::kCannotWrite;
  return SaveResult::kOk;
}

}  // namespace btndim
