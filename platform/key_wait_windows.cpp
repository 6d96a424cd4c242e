#include <windows.h>

#include "platform/console_device_windows.h"
#include "platform/key_wait.h"
#include "platform/unique_handle_windows.h"

namespace btndim {
namespace {

// Signalled when Ctrl-C or Ctrl-Break comes as an event rather than as input, which some
// consoles do even with processed input off; it counts as the key then too.
HANDLE g_break_key = nullptr;

BOOL WINAPI BreakKeyIsAKey(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;  // the next handler's
  ::SetEvent(g_break_key);
  return TRUE;
}

// Routes Ctrl-C and Ctrl-Break to the key wait for its lifetime. Handlers run last-installed
// first, so this one comes before any that would end the program.
class BreakKeyRoute {
 public:
  explicit BreakKeyRoute(HANDLE event) {
    g_break_key = event;
    installed_ = ::SetConsoleCtrlHandler(BreakKeyIsAKey, TRUE) != 0;
  }
  BreakKeyRoute(const BreakKeyRoute&) = delete;
  BreakKeyRoute& operator=(const BreakKeyRoute&) = delete;
  ~BreakKeyRoute() {
    if (installed_) ::SetConsoleCtrlHandler(BreakKeyIsAKey, FALSE);
    g_break_key = nullptr;
  }

 private:
  bool installed_ = false;
};

// Keys that only modify others; like the C runtime's _getch, the wait goes on through them.
bool IsModifierOnly(WORD key) {
  switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

// Puts the console's input into the mode of one silent key read for its lifetime: no line
// input, no echo, and Ctrl-C as an ordinary key. Restores the mode it found.
class RawKeyMode {
 public:
  explicit RawKeyMode(HANDLE input) : input_(input) {
    if (!::GetConsoleMode(input, &saved_)) return;
    const DWORD raw = saved_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                   ENABLE_PROCESSED_INPUT);
    active_ = ::SetConsoleMode(input, raw) != 0;
  }
  RawKeyMode(const RawKeyMode&) = delete;
  RawKeyMode& operator=(const RawKeyMode&) = delete;
  ~RawKeyMode() {
    if (active_) ::SetConsoleMode(input_, saved_);
  }
  [[nodiscard]] bool active() const { return active_; }

 private:
  HANDLE input_;
  DWORD saved_ = 0;
  bool active_ = false;
};

}  // namespace

KeyWait WaitForKey() {
  const HANDLE input = ConsoleInput();
  if (input == INVALID_HANDLE_VALUE) return KeyWait::kNoConsole;
  const RawKeyMode raw(input);
  if (!raw.active()) return KeyWait::kNoConsole;
  const UniqueHandle break_key(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!break_key.valid()) return KeyWait::kNoConsole;
  const BreakKeyRoute route(break_key.get());
  const HANDLE waited[] = {input, break_key.get()};
  for (;;) {
    const DWORD ready = ::WaitForMultipleObjects(2, waited, FALSE, INFINITE);
    // Ctrl-C or Ctrl-Break as an event: a key like any other here.
    if (ready == WAIT_OBJECT_0 + 1) return KeyWait::kKeyPressed;
    if (ready != WAIT_OBJECT_0) return KeyWait::kConsoleGone;
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &count)) return KeyWait::kConsoleGone;
    if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown &&
        !IsModifierOnly(record.Event.KeyEvent.wVirtualKeyCode)) {
      return KeyWait::kKeyPressed;
    }
  }
}

}  // namespace btndim
