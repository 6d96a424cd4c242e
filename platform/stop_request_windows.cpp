#include <windows.h>

#include <atomic>

#include "platform/stop_request.h"

namespace btndim {
namespace {

// What ends a console program that Ctrl-C reaches unhandled.
constexpr UINT kInterruptedExitCode = 0xC000013A;  // STATUS_CONTROL_C_EXIT

std::atomic<bool> g_pending{false};

BOOL WINAPI RememberStopRequest(DWORD event) {
  g_pending = true;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  // Closing the window or logging off ends the process once this returns, so hold on: the main
  // thread ends the program itself between two files, within the system's grace period.
  ::Sleep(INFINITE);
  return TRUE;
}

}  // namespace

StopRequest::StopRequest() {
  g_pending = false;
  ::SetConsoleCtrlHandler(RememberStopRequest, TRUE);
}

StopRequest::~StopRequest() { ::SetConsoleCtrlHandler(RememberStopRequest, FALSE); }

bool StopRequest::pending() const { return g_pending; }

void StopRequest::HonourIfPending() const {
  if (g_pending) ::ExitProcess(kInterruptedExitCode);
}

void StopRequest::HonourHangUp() const {}

}  // namespace btndim
