#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace btndim {

void ConsolePrint(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list measure;
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length > 0) {
    // One buffer and one write per call, so a line is never split between writes.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    ConsoleWrite(text);
  }
  va_end(args);
}

}  // namespace btndim
