#ifndef BTNDIM_DRIVER_RUN_BATCH_H_
#define BTNDIM_DRIVER_RUN_BATCH_H_

namespace btndim {

// The whole run: the banner, one ProcessFile() per entry of the current directory matching
// "*.tga", then a wait for one key press. Returns the exit status, always 0.
[[nodiscard]] int RunBatch();

}  // namespace btndim

#endif  // BTNDIM_DRIVER_RUN_BATCH_H_
