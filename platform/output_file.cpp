#include "platform/output_file.h"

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

}  // namespace btndim
