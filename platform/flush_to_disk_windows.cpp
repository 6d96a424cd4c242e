/*
 * Waits until one open file's buffered writes reach the disk.
 */
#include <windows.h>

#include "platform/output_file_steps_windows.h"

namespace btndim {

// The handle needs write access, or this returns false.
bool FlushToDisk(HANDLE file) { return ::FlushFileBuffers(file) != 0; }

}  // namespace btndim
