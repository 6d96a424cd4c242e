#ifndef BTNDIM_PLATFORM_DIRECTORY_SEARCH_H_
#define BTNDIM_PLATFORM_DIRECTORY_SEARCH_H_

#include <memory>
#include <optional>
#include <string>

namespace btndim {

// A search of the current directory for entries whose names match a wildcard pattern (see
// WildcardMatch), one entry at a time, in the order the operating system gives. Every kind of
// entry counts, directories included. Move-only; the destructor ends the search.
class DirectorySearch {
 public:
  // Starts a search. Returns nothing if the current directory can't be read.
  [[nodiscard]] static std::optional<DirectorySearch> Start(std::string pattern);

  DirectorySearch(DirectorySearch&&) noexcept;
  DirectorySearch& operator=(DirectorySearch&&) noexcept;
  ~DirectorySearch();

  // The next matching entry's bare name. Nothing once the entries run out, or when the directory
  // can't be read any further.
  [[nodiscard]] std::optional<std::string> Next();

 private:
  struct State;
  explicit DirectorySearch(std::unique_ptr<State> state);

  std::unique_ptr<State> state_;
};

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_DIRECTORY_SEARCH_H_
