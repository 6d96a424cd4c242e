#ifndef BTNDIM_IMAGE_TGA_IMAGE_H_
#define BTNDIM_IMAGE_TGA_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/input_file.h"

namespace btndim {

enum class LoadResult {
  kOk,
  kCannotOpen,  // no such file, no permission, or not a regular file
  kCannotRead,  // the operating system reported a read error
  kTruncated,   // the file ends before what its header announces
};

enum class SaveResult {
  kOk,
  kCannotCreate,  // the new file could not be created (it may already exist)
  kCannotWrite,   // writing or closing failed; nothing is left under the name
};

// One uncompressed 32-bit TGA button image: the header fields the copy needs and the data block
// (pixel depth, image descriptor, then blue, green, red and alpha of every pixel). Every header
// byte other than the size travels to the copy as it came; nothing else of the file is checked.
class TgaImage {
 public:
  // Opens `path` and reads the 16 header bytes up to the pixel depth, and with them, in the same
  // read, as much of the data block as a 64 x 64 icon has. See status(). The file stays open
  // until the image is destroyed.
  explicit TgaImage(const std::string& path);

  // kOk, kCannotOpen, kCannotRead, or kTruncated for a file of fewer than 16 bytes.
  [[nodiscard]] LoadResult status() const { return load_result; }

  // REQUIRES: status() is kOk.
  void GetSize(std::int32_t& width_out, std::int32_t& height_out) const;

  // Reads the data block: 2 + 4 x width x height bytes from offset 16, or the part of it the
  // constructor did not read already. A file too short to hold it gives kTruncated without the
  // block ever being allocated. Trailing bytes (developer area, footer) are not read. On an
  // image whose status() is not kOk, returns that status.
  [[nodiscard]] LoadResult ReadData();

  // Gives the image its disabled look in memory: the pixel-depth byte and every blue, green and
  // red byte through DisabledChannel; the descriptor and alpha stay. No-op with no pixels.
  // Call at most once, after ReadData() succeeded.
  void MakeDisabled();

  // Writes the image as a new file at `path`: 18 header bytes, then the pixels. Never replaces
  // anything that exists under that name. REQUIRES: ReadData() succeeded.
  [[nodiscard]] SaveResult Save(const std::string& path) const;

 private:
  [[nodiscard]] std::size_t FileSize() const;  // 18 + 4 x width x height: header and block

  LoadResult load_result = LoadResult::kCannotOpen;
  std::optional<InputFile> file;
  // The file from its first byte on, as far as it was read: the 16 header bytes, then the data
  // block. Not zeroed first: every byte used was read.
  std::unique_ptr<std::uint8_t[]> bytes;
  std::size_t bytes_read = 0;
  bool block_read = false;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

}  // namespace btndim

#endif  // BTNDIM_IMAGE_TGA_IMAGE_H_
