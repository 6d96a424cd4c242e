#ifndef BTNDIM_TOOLS_OUTPUT_FOLDER_H_
#define BTNDIM_TOOLS_OUTPUT_FOLDER_H_

#include <filesystem>
#include <optional>

namespace btndim::tools {

// The folder a generator named `tool` is to fill, from its command line (`tool DIR`): made if
// missing, and never one that holds anything, so nothing of the user's is overwritten or
// removed. Nothing, after a line on standard error, if the arguments are off (a name beginning
// with '-' included) or the folder can't be had; `exit_status` is then the status to end with.
[[nodiscard]] std::optional<std::filesystem::path> OutputFolder(int argc, char** argv,
                                                                const char* tool, int& exit_status);

}  // namespace btndim::tools

#endif  // BTNDIM_TOOLS_OUTPUT_FOLDER_H_
