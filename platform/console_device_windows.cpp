/*
 * Opens each console device on first use and keeps its handle in a function-local static, so
 * callers share it and must not close it.
 */
#include "platform/console_device_windows.h"

#include "platform/unique_handle_windows.h"

namespace btndim {
namespace {

HANDLE OpenConsole(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

HANDLE ConsoleOutput() {
  // A failed open sticks too: the initialiser runs only once.
  static const UniqueHandle output(OpenConsole(L"CONOUT$"));
  return output.valid() ? output.get() : INVALID_HANDLE_VALUE;
}

HANDLE ConsoleInput() {
  static const UniqueHandle input(OpenConsole(L"CONIN$"));
  return input.valid() ? input.get() : INVALID_HANDLE_VALUE;
}

}  // namespace btndim
