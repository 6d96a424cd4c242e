#ifndef BTNDIM_DRIVER_CONVERT_ENTRY_H_
#define BTNDIM_DRIVER_CONVERT_ENTRY_H_

#include <optional>
#include <string>

#include "driver/outcome.h"
#include "platform/output_file.h"

namespace btndim {

// What the per-file procedure made of one entry before any copy is named: the entry's outcome,
// or its copy written whole under no name of its own yet.
struct ConvertedEntry {
  Outcome outcome{text::kNoMemory};
  std::optional<OutputFile> copy;  // set only with a successful outcome, until NameCopy()
  std::string copy_name;           // "DIS" + the entry's name, while `copy` is set
};

// The per-file procedure for the image file `name` in the current directory, up to the naming:
// the prefix test, the read, the size test, the map, the look for an existing copy, and the copy
// written. Never changes the input. When memory runs out, the outcome says so.
[[nodiscard]] ConvertedEntry ConvertEntry(const std::string& name) noexcept;

// Names the copy of `entry` (syncing its bytes first unless OutputFile::SyncAll did) and gives
// the outcome its line ends with. REQUIRES: entry.copy is set. Afterwards it is not.
[[nodiscard]] Outcome NameCopy(ConvertedEntry& entry) noexcept;

}  // namespace btndim

#endif  // BTNDIM_DRIVER_CONVERT_ENTRY_H_
