#include <windows.h>

#include <string_view>

#include "platform/console.h"
#include "platform/console_device_windows.h"
#include "text/utf8_pieces.h"

namespace btndim {
namespace {

// The text goes out in pieces of at most this many bytes, each cut between two characters and
// turned into as many UTF-16 units at most, in a buffer on the stack: writing never takes memory.
constexpr std::size_t kPieceBytes = 1024;

}  // namespace

void ConsolePrint(std::string_view text) {
  const HANDLE console = ConsoleOutput();
  if (console == INVALID_HANDLE_VALUE) return;
  wchar_t wide[kPieceBytes];
  while (!text.empty()) {
    const std::size_t piece = Utf8PieceSize(text, kPieceBytes);
    // The console takes UTF-16; WriteConsoleW shows any name, whatever the code page.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(piece), wide,
                                             static_cast<int>(kPieceBytes));
    text.remove_prefix(piece);
    const wchar_t* rest = wide;
    auto left = static_cast<DWORD>(length > 0 ? length : 0);
    while (left > 0) {
      DWORD written = 0;
      // A console that has gone away just loses the text.
      if (!::WriteConsoleW(console, rest, left, &written, nullptr) || written == 0) return;
      rest += written;
      left -= written;
    }
  }
}

}  // namespace btndim
