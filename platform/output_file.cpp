#include "platform/output_file.h"

#include <utility>

namespace btndim {

CommitResult OutputFile::Name() {
  // Bytes before name: a name that a power cut could leave on an empty file would be kept by
  // every later run, since an existing copy is never replaced.
  if (durability_ == Durability::kPending) {
    OutputFile* self = this;
    SyncAll(&self, 1);
  }
  return NameOrDiscard(durability_ == Durability::kSynced);
}

CommitResult OutputFile::Commit() {
  const CommitResult result = Name();
  // The file is done with either way; what was not named goes with its state.
  const OutputFile done(std::move(*this));
  return result;
}

}  // namespace btndim
