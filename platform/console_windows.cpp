#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/console_device_windows.h"
#include "platform/wide_string_windows.h"

namespace btndim {

void ConsoleWrite(std::string_view text) {
  const HANDLE console = ConsoleOutput();
  if (console == INVALID_HANDLE_VALUE || text.empty()) return;
  // The console takes UTF-16; WriteConsoleW shows any name, whatever the code page.
  const std::wstring wide = WideFromUtf8(text);
  const wchar_t* rest = wide.data();
  std::size_t left = wide.size();
  while (left > 0) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(left, 16384));
    // A console that has gone away just loses the text.
    if (!::WriteConsoleW(console, rest, chunk, &written, nullptr) || written == 0) return;
    rest += written;
    left -= written;
  }
}

}  // namespace btndim
