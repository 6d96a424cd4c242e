/*
 * Takes a generator's single argument, makes that folder and hands it back only when empty;
 * exit_status becomes 2 for wrong usage, 1 for an unusable folder, and stays untouched on success.
 */
#include "tools/output_folder.h"

#include <cstdio>
#include <system_error>

namespace btndim::tools {

std::optional<std::filesystem::path> OutputFolder(int argc, char** argv, const char* tool,
                                                  int& exit_status) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr, "usage: %s DIR\n", tool);
    exit_status = 2;
    return std::nullopt;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  // create_directories reports no error for a folder that already exists, so emptiness needs its
  // own test.
  if (error || !std::filesystem::is_empty(dir, error) || error) {
    std::fprintf(stderr, "%s: %s cannot be made, or is not empty\n", tool, dir.string().c_str());
    exit_status = 1;
    return std::nullopt;
  }
  return dir;
}

}  // namespace btndim::tools
