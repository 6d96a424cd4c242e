#include <windows.h>

#include <utility>

#include "platform/directory_search.h"
#include "platform/wide_string_windows.h"
#include "text/wildcard_match.h"

namespace btndim {

struct DirectorySearch::State {
  struct CloseFind {
    void operator()(HANDLE find) const { ::FindClose(find); }
  };

  std::string pattern;
  std::unique_ptr<void, CloseFind> find;  // null when nothing matched at all
  WIN32_FIND_DATAW found{};
  bool found_unread = false;  // `found` holds an entry Next() has not looked at yet
};

DirectorySearch::DirectorySearch(std::unique_ptr<State> state) : state_(std::move(state)) {}
DirectorySearch::DirectorySearch(DirectorySearch&&) noexcept = default;
DirectorySearch& DirectorySearch::operator=(DirectorySearch&&) noexcept = default;
DirectorySearch::~DirectorySearch() = default;

std::optional<DirectorySearch> DirectorySearch::Start(std::string pattern) {
  auto state = std::make_unique<State>();
  const HANDLE find = ::FindFirstFileW(WideFromUtf8(pattern).c_str(), &state->found);
  if (find == INVALID_HANDLE_VALUE) {
    // No match is an empty search; anything else means the folder can't be read.
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) return std::nullopt;
  } else {
    state->find.reset(find);
    state->found_unread = true;
  }
  state->pattern = std::move(pattern);
  return DirectorySearch(std::move(state));
}

std::optional<std::string> DirectorySearch::Next() {
  if (!state_->find) return std::nullopt;
  for (;;) {
    if (!state_->found_unread && !::FindNextFileW(state_->find.get(), &state_->found)) {
      return std::nullopt;
    }
    state_->found_unread = false;
    // Windows also matches short 8.3 names, so "long.tgax" comes back for "*.tga". Our own
    // matcher decides, so both systems list the same entries.
    std::string name = Utf8FromWide(state_->found.cFileName);
    if (WildcardMatch(state_->pattern, name)) return name;
  }
}

}  // namespace btndim
