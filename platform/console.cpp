#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

namespace btndim {

// printf's own conventions, which the program's texts are written in.
void ConsolePrint(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  va_copy(again, args);
  // One buffer and one write per call, so a line is never split between writes. The buffer is
  // on the stack for the usual text, the banner included, so that text gets out even when no
  // memory can be had.
  char small[2048];
  const int length = std::vsnprintf(small, sizeof small, format, args);
  if (length > 0 && static_cast<std::size_t>(length) < sizeof small) {
    ConsoleWrite(std::string_view(small, static_cast<std::size_t>(length)));
  } else if (length > 0) {
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    static_cast<void>(std::vsnprintf(text.data(), text.size(), format, again));
    text.pop_back();
    ConsoleWrite(text);
  }
  va_end(again);
  va_end(args);
}

}  // namespace btndim
