#ifndef BTNDIM_DRIVER_PROCESS_FILE_H_
#define BTNDIM_DRIVER_PROCESS_FILE_H_

#include <string>

namespace btndim {

// Makes the disabled copy "DIS" + `name` of the image file `name` in the current directory, or
// says why not. Writes exactly one console line for the entry: its name in a 30-column field,
// then the outcome. Never changes the input and never replaces an existing file; the copy is on
// the disk, name and all, before the line says so. When memory runs out, the line says so. A
// folder's entries go through a CopyBatch instead, which names their copies together.
void ProcessFile(const std::string& name) noexcept;

}  // namespace btndim

#endif  // BTNDIM_DRIVER_PROCESS_FILE_H_
