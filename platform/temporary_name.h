#ifndef BTNDIM_PLATFORM_TEMPORARY_NAME_H_
#define BTNDIM_PLATFORM_TEMPORARY_NAME_H_

#include <string>

namespace btndim {

// What one try at making a file under a temporary name came to.
enum class TemporaryCreation { kCreated, kNameTaken, kFailed };

// The next name a copy may be written under before it has its own: ".btndim-<process>-<count>.tmp"
// in the folder `folder_prefix` (empty, or ending in a separator), which no "*.tga" search
// matches. The count goes up with every call, in every thread.
[[nodiscard]] std::string NextTemporaryName(const std::string& folder_prefix,
                                            unsigned long process);

// Calls `create` (callable with the path, returning a TemporaryCreation) on one temporary name
// after another until a file is made there or the making fails for another reason than a taken
// name (a file left by a killed run, say); at most 100 tries. The path of the made file is left
// in `path_out`. False if none was made.
template <typename Create>
[[nodiscard]] bool CreateUnderTemporaryName(const std::string& folder_prefix, unsigned long process,
                                            std::string& path_out, Create&& create) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_out = NextTemporaryName(folder_prefix, process);
    const TemporaryCreation made = create(path_out);
    if (made == TemporaryCreation::kCreated) return true;
    if (made == TemporaryCreation::kFailed) break;
  }
  path_out.clear();
  return false;
}

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_TEMPORARY_NAME_H_
