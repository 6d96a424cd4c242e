#include "driver/process_file.h"

#include <string>

#include "driver/copy_batch.h"

namespace btndim {

void ProcessFile(const std::string& name) noexcept {
  CopyBatch batch(1);
  batch.Add(name);
  batch.Close();
}

}  // namespace btndim
