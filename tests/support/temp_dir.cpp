/*
 * Gives a test its own folder and a temporary change of the current directory, each undone by a
 * destructor. The clean-up takes error codes, so file system errors do not throw out of a
 * destructor.
 */
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <system_error>

namespace btndim::testing {

TempDir::TempDir() {
  // A random name, created only if new: the same on every system.
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::filesystem::path base = std::string_view(BTNDIM_TEST_TMPDIR).empty()
                                         ? std::filesystem::temp_directory_path()
                                         : std::filesystem::path(BTNDIM_TEST_TMPDIR);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("btndim-test-" + std::to_string(random()));
    std::error_code error;
    // False without an error if the folder already exists, so a taken name just leads to another
    // try.
    if (std::filesystem::create_directory(candidate, error)) {
      std::filesystem::permissions(candidate, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace, error);
      path_ = candidate;
      return;
    }
  }
  // The test is marked as failed but goes on, with path_ empty; the destructor then has nothing to
  // remove.
  ADD_FAILURE() << "cannot create a folder under " << base;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  // Tests may leave unreadable or unwritable entries behind; open them up so removal works.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // is_directory() follows links, so without the second check a link's target outside the folder
    // would get new permissions. A folder is opened up before the increment descends into it.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

ScopedChdir::ScopedChdir(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

ScopedChdir::~ScopedChdir() {
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace btndim::testing
