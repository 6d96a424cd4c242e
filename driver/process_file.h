#ifndef BTNDIM_DRIVER_PROCESS_FILE_H_
#define BTNDIM_DRIVER_PROCESS_FILE_H_

#include <optional>
#include <string>

#include "driver/outcome.h"
#include "platform/output_file.h"

namespace btndim {

// What the per-file procedure made of one entry before any copy is named: the entry's outcome,
// and with a successful one its copy, written whole under no name of its own yet.
struct ProcessedFile {
  Outcome outcome{message::kNoMemory};
  std::optional<OutputFile> copy;  // set only with a successful outcome, until committed
};

// The per-file procedure for the image file `name` in the current directory, up to the naming:
// the prefix test, the read, the size test, the map, the look for an existing copy, and the copy
// "DIS" + `name` written. Never changes the input. When memory runs out, the outcome says so.
// With `temporary` refused, a copy that could only be made under a temporary name is not
// created (see OutputFile::CreateNew).
[[nodiscard]] ProcessedFile ProcessFile(
    const std::string& name, TemporaryNames temporary = TemporaryNames::kAllowed) noexcept;

// The outcome the line of the entry `name` ends with, once its copy was committed with
// `result` (OutputFile::CommitAll).
[[nodiscard]] Outcome CommittedOutcome(CommitResult result, const std::string& name) noexcept;

}  // namespace btndim

#endif  // BTNDIM_DRIVER_PROCESS_FILE_H_
