#ifndef BTNDIM_DRIVER_RUN_BATCH_H_
#define BTNDIM_DRIVER_RUN_BATCH_H_

namespace btndim {

// The whole run: the banner, the per-file procedure (ProcessFile) for every entry of the current
// directory matching "*.tga", each copy named with its group (CopyGroup), then a wait for one key
// press. Returns the exit status, always 0; a stop request ends the program as that request
// would have, between two files or in the key wait.
[[nodiscard]] int RunBatch();

}  // namespace btndim

#endif  // BTNDIM_DRIVER_RUN_BATCH_H_
