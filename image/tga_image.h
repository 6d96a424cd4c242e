#ifndef BTNDIM_IMAGE_TGA_IMAGE_H_
#define BTNDIM_IMAGE_TGA_IMAGE_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "image/page_aligned_bytes.h"
#include "image/tga_layout.h"
#include "platform/input_file.h"
#include "platform/output_file.h"

namespace btndim {

enum class LoadResult {
  kOk,
  kCannotOpen,   // no such file, no permission, or not a regular file
  kCannotRead,   // the operating system reported a read error
  kTruncated,    // the file ends before what its header announces
  kUnsupported,  // the header is not of a form LayoutOf() knows
};

enum class SaveResult {
  kOk,
  kCannotCreate,  // the new file could not be created or named (the name may be taken)
  kCannotWrite,   // writing or closing failed; nothing is left under the name
};

// One TGA button image of any supported form (see LayoutOf), as the file holds it from its first
// byte to the end of its image data. The copy is those bytes with every colour value through the
// disabled-look map: header, image ID, colour-map indices and RLE packet headers travel as they
// came; nothing is re-encoded and nothing after the image data is copied.
class TgaImage {
 public:
  // Opens `path` and reads the header up to the size fields, and with them, in the same read, as
  // much of the rest as an uncompressed 32-bit 64 x 64 icon has. See status(). The file stays
  // open until the image is destroyed.
  explicit TgaImage(const std::string& path);

  // kOk, kCannotOpen, kCannotRead, or kTruncated for a file too short to hold width and height.
  [[nodiscard]] LoadResult status() const { return load_result; }

  // REQUIRES: status() is kOk.
  void GetSize(std::int32_t& width_out, std::int32_t& height_out) const;

  // Reads what the constructor did not of the header, image ID, colour map and image data. kOk;
  // kUnsupported for a header of another form; kTruncated when the file ends before one of those
  // parts is complete (run-length encoded data: before its packets cover every pixel); or
  // kCannotRead. Every length is checked against the file's size before anything is allocated
  // for it. Trailing bytes (developer area, footer) are not read. On an image whose status() is
  // not kOk, returns that status.
  [[nodiscard]] LoadResult ReadData();

  // Gives the image its disabled look in memory: every colour value of the colour map and of
  // the pixels through the map (see MakeValuesDisabled). Call at most once, after ReadData()
  // succeeded.
  void MakeDisabled();

  // Writes the image, up to the end of its image data, to a new file that OutputFile::Commit()
  // will name `path`, and hands it over in `copy_out`: the file shows
  // under its name only once it is whole and on the disk, and never replaces anything that
  // exists under that name. kOk, kCannotCreate or kCannotWrite; on a failure nothing is left.
  // REQUIRES: ReadData() succeeded.
  [[nodiscard]] SaveResult Save(const std::string& path, std::optional<OutputFile>& copy_out,
                                TemporaryNames temporary = TemporaryNames::kAllowed) const;

 private:
  // Makes the buffer hold the file's first `wanted` bytes, or as many as the file gives.
  // REQUIRES: `wanted` is at most the file's size, so a lying header allocates nothing.
  [[nodiscard]] LoadResult Fill(std::size_t wanted);
  // Fill(size) and kTruncated unless all `size` bytes are there.
  [[nodiscard]] LoadResult Need(std::uint64_t size);

  LoadResult load_result = LoadResult::kCannotOpen;
  std::optional<InputFile> file;
  // The file from its first byte on, as far as it was read. Not zeroed first: every byte used
  // was read.
  PageAlignedBytes bytes;
  std::size_t capacity = 0;
  std::size_t bytes_read = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  TgaLayout layout;
  std::size_t image_end = 0;  // where the copy ends; 0 until ReadData() succeeded
};

}  // namespace btndim

#endif  // BTNDIM_IMAGE_TGA_IMAGE_H_
