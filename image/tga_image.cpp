#include "image/tga_image.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

#include "image/make_values_disabled.h"
#include "image/rle_packets.h"
#include "image/size_limit.h"
#include "platform/output_file.h"

namespace btndim {
namespace {

// The first read takes this much, so the usual button icon is read in one system call. Bounded,
// so a header that lies costs nothing.
constexpr std::size_t kReadAhead = kLargestUsualIconBytes;

}  // namespace

TgaImage::TgaImage(const std::string& path) : file(InputFile::Open(path)) {
  if (!file) return;  // load_result stays kCannotOpen
  // At least the size fields are asked for even when the size says less: some files (in /proc,
  // say) report no size and still read, or fail to.
  capacity = std::max<std::size_t>(
      kTgaSizeEnd, static_cast<std::size_t>(std::min<std::uint64_t>(file->size(), kReadAhead)));
  bytes = NewPageAlignedBytes(capacity);
  const std::optional<std::size_t> got = file->Read(bytes.get(), capacity);
  if (!got) {
    load_result = LoadResult::kCannotRead;
  } else if (*got < kTgaSizeEnd) {
    load_result = LoadResult::kTruncated;
  } else {
    bytes_read = *got;
    width = LittleEndian16(&bytes[kTgaWidthOffset]);
    height = LittleEndian16(&bytes[kTgaHeightOffset]);
    load_result = LoadResult::kOk;
  }
}

void TgaImage::GetSize(std::int32_t& width_out, std::int32_t& height_out) const {
  width_out = width;
  height_out = height;
}

LoadResult TgaImage::Fill(std::size_t wanted) {
  if (wanted <= bytes_read) return LoadResult::kOk;
  if (wanted > capacity) {
    PageAlignedBytes larger = NewPageAlignedBytes(wanted);
    std::memcpy(larger.get(), bytes.get(), bytes_read);
    bytes = std::move(larger);
    capacity = wanted;
  }
  const std::optional<std::size_t> got = file->Read(&bytes[bytes_read], wanted - bytes_read);
  if (!got) return LoadResult::kCannotRead;
  bytes_read += *got;  // fewer than asked when the file shrank since it was opened
  return LoadResult::kOk;
}

LoadResult TgaImage::Need(std::uint64_t size) {
  // Checked against the file's size first, so a header that claims more than the file holds
  // (up to about 17 GB) costs no memory; the size then fits size_t, as the file's size does.
  if (file->size() < size || size > std::numeric_limits<std::size_t>::max()) {
    return LoadResult::kTruncated;
  }
  if (const LoadResult result = Fill(static_cast<std::size_t>(size)); result != LoadResult::kOk) {
    return result;
  }
  return bytes_read < size ? LoadResult::kTruncated : LoadResult::kOk;
}

LoadResult TgaImage::ReadData() {
  if (load_result != LoadResult::kOk) return load_result;
  if (const LoadResult result = Need(kTgaHeaderSize); result != LoadResult::kOk) return result;
  const std::optional<TgaLayout> found = LayoutOf(DecodeTgaHeader(bytes.get()));
  if (!found) return LoadResult::kUnsupported;
  layout = *found;

  if (!layout.run_length_encoded) {
    const std::uint64_t end = layout.RawImageDataEnd();
    if (const LoadResult result = Need(end); result != LoadResult::kOk) return result;
    image_end = static_cast<std::size_t>(end);
    return LoadResult::kOk;
  }

  // The image ID and the colour map first; then the packets, whose length only walking them
  // tells: read as much as they can take, at most what the file holds, and walk that.
  if (const LoadResult result = Need(layout.image_data_offset); result != LoadResult::kOk) {
    return result;
  }
  const auto data_offset = static_cast<std::size_t>(layout.image_data_offset);
  const std::uint64_t bound = std::min(layout.RleImageDataBound(), file->size());
  if (const LoadResult result = Fill(static_cast<std::size_t>(bound)); result != LoadResult::kOk) {
    return result;
  }
  const std::optional<std::size_t> data_size =
      WalkRlePackets(bytes.get() + data_offset, bytes_read - data_offset, layout.pixel_count,
                     ValueSize(layout.pixel_form), [](std::size_t, std::size_t) {});
  if (!data_size) return LoadResult::kTruncated;
  image_end = data_offset + *data_size;
  return LoadResult::kOk;
}

void TgaImage::MakeDisabled() {
  if (image_end == 0) return;
  if (layout.colour_map_entries > 0) {
    MakeValuesDisabled(&bytes[static_cast<std::size_t>(layout.colour_map_offset)],
                       static_cast<std::size_t>(layout.colour_map_entries), layout.colour_map_form);
  }
  // Pointer arithmetic, not indexing: with no pixels the data may start just past the buffer.
  std::uint8_t* const data = bytes.get() + static_cast<std::size_t>(layout.image_data_offset);
  if (!layout.run_length_encoded) {
    MakeValuesDisabled(data, static_cast<std::size_t>(layout.pixel_count), layout.pixel_form);
    return;
  }
  // ReadData() walked these packets already, so the walk reaches the end again.
  const ValueForm form = layout.pixel_form;
  static_cast<void>(WalkRlePackets(
      data, image_end - static_cast<std::size_t>(layout.image_data_offset), layout.pixel_count,
      ValueSize(form), [data, form](std::size_t offset, std::size_t count) {
        MakeValuesDisabled(data + offset, count, form);
      }));
}

SaveResult TgaImage::Save(const std::string& path, std::optional<OutputFile>& copy_out,
                          TemporaryNames temporary) const {
  copy_out.reset();
  if (image_end == 0) return SaveResult::kCannotWrite;  // nothing complete to write
  std::optional<OutputFile> out = OutputFile::CreateNew(path, temporary);
  if (!out) return SaveResult::kCannotCreate;
  // One write: the file's bytes up to the end of the image data lie in the buffer in file order.
  // An OutputFile that is not committed removes itself, so a failed copy leaves nothing behind.
  if (!out->Write(bytes.get(), image_end)) return SaveResult::kCannotWrite;
  copy_out = std::move(out);
  return SaveResult::kOk;
}

}  // namespace btndim
