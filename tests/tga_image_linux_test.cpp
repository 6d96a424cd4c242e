// TgaImage where only Linux can provoke the failure or show the fault: a regular file whose reads
// fail, and an address-space limit low enough that an allocation for a lying header would fail.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "image/tga_image.h"
#include "tests/support/file_bytes.h"
#include "tests/support/sanitizers.h"
#include "tests/support/temp_dir.h"

namespace btndim {
namespace {

TEST(TgaImageLinuxTest, ReportsAReadError) {
  // A regular file whose reads fail: offset 0 of our own address space is never mapped.
  EXPECT_EQ(TgaImage("/proc/self/mem").status(), LoadResult::kCannotRead);
}

// This process's mapped memory now, in bytes, from /proc; 0 if unknown.
rlim_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string field; status >> field;) {
    if (field == "VmSize:") {
      rlim_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

// Lowers this process's address-space limit to what it maps now plus `room` bytes while it
// lives, so an allocation beyond that fails even where memory is overcommitted.
class ScopedAddressSpaceLimit {
 public:
  explicit ScopedAddressSpaceLimit(rlim_t room) {
    ::getrlimit(RLIMIT_AS, &saved_);
    const rlimit limit{MappedBytes() + room, saved_.rlim_max};
    set_ = MappedBytes() > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0;
  }
  ~ScopedAddressSpaceLimit() {
    if (set_) ::setrlimit(RLIMIT_AS, &saved_);
  }
  [[nodiscard]] bool set() const { return set_; }

 private:
  rlimit saved_{};
  bool set_ = false;
};

TEST(TgaImageLinuxTest, HugeClaimsAreRejectedWithoutAllocating) {
  if (testing::kSanitized) GTEST_SKIP() << "an address-space limit and AddressSanitizer do not mix";
  const testing::TempDir dir;
  // Whole headers of 18 bytes that claim 65535 x 65535 32-bit pixels, a block of about 17 GB,
  // and a colour map of 65535 32-bit entries (256 KiB). With only a little room left, allocating
  // first would throw; the size check must come first.
  const std::string huge = (dir / "huge.tga").string();
  const std::string map = (dir / "map.tga").string();
  testing::WriteFile(huge, {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8});
  testing::WriteFile(map, {0, 1, 1, 0, 0, 0xFF, 0xFF, 32, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0});
  TgaImage huge_image(huge);
  TgaImage map_image(map);
  const ScopedAddressSpaceLimit limit(64 * 1024);
  ASSERT_TRUE(limit.set());
  EXPECT_EQ(huge_image.ReadData(), LoadResult::kTruncated);
  EXPECT_EQ(map_image.ReadData(), LoadResult::kTruncated);
}

}  // namespace
}  // namespace btndim
