#ifndef BTNDIM_PLATFORM_CONSOLE_DEVICE_WINDOWS_H_
#define BTNDIM_PLATFORM_CONSOLE_DEVICE_WINDOWS_H_

#include <windows.h>

namespace btndim {

// The console's screen (CONOUT$) and keyboard (CONIN$), opened once, whatever the standard
// handles were redirected to. INVALID_HANDLE_VALUE when the process has no console.
HANDLE ConsoleOutput();
HANDLE ConsoleInput();

}  // namespace btndim

#endif  // BTNDIM_PLATFORM_CONSOLE_DEVICE_WINDOWS_H_
