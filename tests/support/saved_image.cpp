/*
 * Saves an image in two steps, Save() and then Commit() on the file it handed back, and folds both
 * outcomes into one SaveResult.
 */
#include "tests/support/saved_image.h"

#include <optional>

namespace btndim::testing {

SaveResult SaveNamed(const TgaImage& image, const std::string& path) {
  std::optional<OutputFile> copy;
  const SaveResult written = image.Save(path, copy);
  if (written != SaveResult::kOk) return written;
  switch (copy->Commit()) {
    case CommitResult::kOk:
      return SaveResult::kOk;
    case CommitResult::kNotNamed:
      return SaveResult::kCannotCreate;
    case CommitResult::kNotWritten:
      break;
  }
  return SaveResult::kCannotWrite;
}

}  // namespace btndim::testing
