#include "image/tga_image.h"

#include <algorithm>
#include <cstring>

#include "image/disabled_channel.h"
#include "image/disabled_pixels.h"
#include "platform/output_file.h"

namespace btndim {
namespace {

// File layout: 12 header bytes copied as they are, width and height as unsigned 16-bit
// little-endian, then the data block from offset 16 (pixel depth, descriptor, 4 bytes per pixel).
// The copy is the same bytes up to the end of the block, mapped.
constexpr std::size_t kWidthOffset = 12;
constexpr std::size_t kHeightOffset = 14;
constexpr std::size_t kDataOffset = 16;
constexpr std::size_t kDataPrefix = 2;  // pixel depth and image descriptor
constexpr std::size_t kBytesPerPixel = 4;

// The first read takes this much: the header and the whole block of a 64 x 64 icon, so a button
// icon is read in one system call. Bounded, so a header that lies costs nothing.
constexpr std::size_t kReadAhead = kDataOffset + kDataPrefix + kBytesPerPixel * 64 * 64;

std::int32_t ReadLittleEndian16(const std::uint8_t* bytes) {
  return static_cast<std::int32_t>(bytes[0] | (bytes[1] << 8));
}

}  // namespace

TgaImage::TgaImage(const std::string& path) : file(InputFile::Open(path)) {
  if (!file) return;  // load_result stays kCannotOpen
  // At least the header is asked for even when the size says less: some files (in /proc, say)
  // report no size and still read, or fail to.
  const std::size_t ahead = std::max<std::size_t>(
      kDataOffset, static_cast<std::size_t>(std::min<std::uint64_t>(file->size(), kReadAhead)));
  bytes.reset(new std::uint8_t[ahead]);
  const std::optional<std::size_t> got = file->Read(bytes.get(), ahead);
  if (!got) {
    load_result = LoadResult::kCannotRead;
  } else if (*got < kDataOffset) {
    load_result = LoadResult::kTruncated;
  } else {
    bytes_read = *got;
    width = ReadLittleEndian16(&bytes[kWidthOffset]);
    height = ReadLittleEndian16(&bytes[kHeightOffset]);
    load_result = LoadResult::kOk;
  }
}

void TgaImage::GetSize(std::int32_t& width_out, std::int32_t& height_out) const {
  width_out = width;
  height_out = height;
}

std::size_t TgaImage::FileSize() const {
  return kDataOffset + kDataPrefix +
         kBytesPerPixel * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

LoadResult TgaImage::ReadData() {
  if (load_result != LoadResult::kOk) return load_result;
  // Both fields are at most 65535, so the size (up to about 17 GB) needs 64 bits. Checking it
  // against the file's size first means a header that lies costs no memory.
  const std::uint64_t needed = kDataOffset + kDataPrefix +
                               std::uint64_t{kBytesPerPixel} * static_cast<std::uint64_t>(width) *
                                   static_cast<std::uint64_t>(height);
  if (file->size() < needed) return LoadResult::kTruncated;
  const auto size = static_cast<std::size_t>(needed);

  if (bytes_read < size) {
    // Larger than a button icon, or the file shrank since it was opened: read the rest.
    std::unique_ptr<std::uint8_t[]> whole(new std::uint8_t[size]);
    std::memcpy(whole.get(), bytes.get(), bytes_read);
    const std::optional<std::size_t> got = file->Read(&whole[bytes_read], size - bytes_read);
    if (!got) return LoadResult::kCannotRead;
    bytes = std::move(whole);
    bytes_read += *got;
    if (bytes_read < size) return LoadResult::kTruncated;
  }
  block_read = true;
  return LoadResult::kOk;
}

void TgaImage::MakeDisabled() {
  if (!block_read || width == 0 || height == 0) return;
  std::uint8_t* const data = &bytes[kDataOffset];
  data[0] = static_cast<std::uint8_t>(DisabledChannel(data[0]));
  MakePixelsDisabled(data + kDataPrefix,
                     static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
}

SaveResult TgaImage::Save(const std::string& path) const {
  if (!block_read) return SaveResult::kCannotWrite;  // nothing complete to write
  std::optional<OutputFile> out = OutputFile::CreateNew(path);
  if (!out) return SaveResult::kCannotCreate;
  // One write: the header as read and the data block, which lie in the buffer in file order.
  // An OutputFile that is not committed removes itself, so a failed copy leaves nothing behind.
  if (!out->Write(bytes.get(), FileSize()) || !out->Commit()) return SaveResult::kCannotWrite;
  return SaveResult::kOk;
}

}  // namespace btndim
