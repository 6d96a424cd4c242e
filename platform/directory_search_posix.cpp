/*
 * Lists matching names from one open directory stream: Start() opens it and stores it beside the
 * pattern, and each Next() reads on from where the last one stopped.
 */
#include "platform/directory_search.h"

#include <dirent.h>

#include <utility>

#include "text/wildcard_match.h"

namespace btndim {

struct DirectorySearch::State {
  struct CloseDir {
    void operator()(DIR* open_dir) const { ::closedir(open_dir); }
  };

  std::string pattern;
  std::unique_ptr<DIR, CloseDir> dir;
};

DirectorySearch::DirectorySearch(std::unique_ptr<State> state) : state_(std::move(state)) {}
// Defaulted here, where State is complete, because destroying the unique_ptr's target needs its
// full definition.
DirectorySearch::DirectorySearch(DirectorySearch&&) noexcept = default;
DirectorySearch& DirectorySearch::operator=(DirectorySearch&&) noexcept = default;
DirectorySearch::~DirectorySearch() = default;

std::optional<DirectorySearch> DirectorySearch::Start(std::string pattern) {
  std::unique_ptr<DIR, State::CloseDir> dir(::opendir("."));
  if (!dir) return std::nullopt;
  return DirectorySearch(std::make_unique<State>(State{std::move(pattern), std::move(dir)}));
}

// Must not be called on a moved-from search, whose state_ is null.
std::optional<std::string> DirectorySearch::Next() {
  // readdir() returns null both at the end and on an error; either way the search is over.
  while (const dirent* entry = ::readdir(state_->dir.get())) {
    // Copied out, since a later readdir() may overwrite the entry.
    if (WildcardMatch(state_->pattern, entry->d_name)) return std::string(entry->d_name);
  }
  return std::nullopt;
}

}  // namespace btndim
