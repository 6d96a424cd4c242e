#include "driver/run_batch.h"

// Arguments are ignored: the program has none.
int main() {
  try {
    return btndim::RunBatch();
  } catch (...) {
    // Nothing may escape: the exit status is always 0.
    return 0;
  }
}
