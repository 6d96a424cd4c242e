#include <windows.h>

#include <string_view>

#include "platform/console.h"
#include "platform/console_device_windows.h"

namespace btndim {
namespace {

// The text goes out in pieces of at most this many bytes, each turned into as many UTF-16 units
// at most, in a buffer on the stack: writing never takes memory.
constexpr std::size_t kPieceBytes = 1024;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u; }

// How much of `text` the next piece takes: all of it if it fits, else as much as ends between
// two whole UTF-8 sequences, so no character is cut in two.
std::size_t NextPieceSize(std::string_view text) {
  if (text.size() <= kPieceBytes) return text.size();
  std::size_t end = kPieceBytes;
  // A sequence is at most four bytes: at most three continuation bytes to go back over.
  for (int back = 0; back < 3 && IsContinuationByte(text[end]); ++back) --end;
  return IsContinuationByte(text[end]) ? kPieceBytes : end;  // not UTF-8 there: cut anywhere
}

}  // namespace

void ConsolePrint(std::string_view text) {
  const HANDLE console = ConsoleOutput();
  if (console == INVALID_HANDLE_VALUE) return;
  wchar_t wide[kPieceBytes];
  while (!text.empty()) {
    const std::size_t piece = NextPieceSize(text);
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
