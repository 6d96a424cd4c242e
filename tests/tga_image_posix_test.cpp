// TgaImage where only POSIX systems can provoke the failure: a file-size limit.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "image/tga_image.h"
#include "tests/support/file_bytes.h"
#include "tests/support/icons.h"
#include "tests/support/saved_image.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

using testing::SaveNamed;

using testing::TempDir;
using testing::WriteFile;

// Lowers the file-size limit of this process while it lives; SIGXFSZ is ignored meanwhile, so a
// write past the limit fails with EFBIG instead of killing the test.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

TEST(TgaImagePosixTest, FailedWriteLeavesNoPartialCopy) {
  const TempDir dir;
  WriteFile(dir / "in.tga", testing::Icon(2, 2));
  TgaImage image((dir / "in.tga").string());
  ASSERT_EQ(image.ReadData(), LoadResult::kOk);
  {
    const ScopedFileSizeLimit limit(20);  // room for the header, not the pixels
    EXPECT_EQ(SaveNamed(image, (dir / "out.tga").string()), SaveResult::kCannotWrite);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.tga"));
}

}  // namespace
}  // namespace btndim
