#include "tests/support/unnamed_files.h"

// Systems without seccomp filters: the temporary-name way is the only one there anyway.
namespace btndim::testing {

bool RefuseCalls(const Refusals&) { return false; }

bool UnnamedFilesCanBeRefused() { return false; }

}  // namespace btndim::testing
