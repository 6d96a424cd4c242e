#ifndef BTNDIM_TESTS_SUPPORT_FILE_BYTES_H_
#define BTNDIM_TESTS_SUPPORT_FILE_BYTES_H_

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace btndim::testing {

// The whole content of the file at `path`, or nothing if it can't be read.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> ReadBytes(const std::filesystem::path& path);

// Writes `bytes` to `path`, replacing it; fails the current test if that does not work.
void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

// Every regular file below `dir` with its content, keyed by name.
[[nodiscard]] std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Snapshot(
    const std::filesystem::path& dir);

}  // namespace btndim::testing

#endif  // BTNDIM_TESTS_SUPPORT_FILE_BYTES_H_
