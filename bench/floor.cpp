// floor: the least a btndim run could cost. In the current folder, for every "*.tga" entry (any
// case) it makes the system calls an ideal btndim makes for a file, with the same guarantees, and
// nothing else: open and fstat, one read, a look for the copy's name, and for an icon btndim
// would convert a file with no name, one write, giving it its name without replacing anything,
// and the closes. No colour map, no text. Uncompressed 32-bit icons only.
//
// floor --durable: the same, and each copy's bytes synced (fdatasync) before its name is given,
// and the folder synced at the end: the plain way to make every copy survive a power cut, and
// btndim's order (bytes on the disk, then the name, then the folder) with each copy synced alone.
//
// floor --syncfs: the same bytes into the same new files, and then one sync of the whole file
// system (syncfs): the least that puts them all on the disk, whatever else that sync waits for.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "image/size_limit.h"

namespace {

bool EndsWithTga(const char* name) {
  const std::size_t length = std::strlen(name);
  return length >= 4 && ::strcasecmp(name + length - 4, ".tga") == 0;
}

// Writes `size` bytes as a new file that shows under `name` only when whole.
void Publish(const std::string& name, const unsigned char* bytes, long size, bool durable) {
  const int out = ::open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (out < 0) return;
  if (::write(out, bytes, static_cast<std::size_t>(size)) == size &&
      (!durable || ::fdatasync(out) == 0)) {
    const std::string self = "/proc/self/fd/" + std::to_string(out);
    // Taken or not, the name is not ours to report on: the floor writes no text.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    }
  }
  ::close(out);
}

}  // namespace

int main(int argc, char** argv) {
  const bool durable = argc > 1 && std::strcmp(argv[1], "--durable") == 0;
  const bool sync_all = argc > 1 && std::strcmp(argv[1], "--syncfs") == 0;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return 1;
  // Page-aligned, as btndim's buffers are: on some processors the copy into the file's pages is
  // several times slower from a buffer that starts just before a page boundary.
  alignas(4096) static unsigned char buffer[16 + 2 + 4 * btndim::kSizeLimit * btndim::kSizeLimit];
  while (const dirent* entry = ::readdir(dir)) {
    if (!EndsWithTga(entry->d_name) || std::strncmp(entry->d_name, "DIS", 3) == 0) continue;
    const int in = ::open(entry->d_name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) continue;
    struct stat info {};
    if (::fstat(in, &info) == 0 && S_ISREG(info.st_mode)) {
      const ssize_t got = ::read(in, buffer, sizeof buffer);
      const long width = got >= 16 ? buffer[12] | buffer[13] << 8 : 0;
      const long height = got >= 16 ? buffer[14] | buffer[15] << 8 : 0;
      const long size = 18 + 4 * width * height;
      if (got >= 16 && width <= btndim::kSizeLimit && height <= btndim::kSizeLimit && got >= size) {
        // Look before writing, so that a copy that exists costs no write.
        const std::string copy_name = std::string("DIS") + entry->d_name;
        const int existing = ::open(copy_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (existing >= 0) {
          ::close(existing);
        } else {
          Publish(copy_name, buffer, size, durable);
        }
      }
    }
    ::close(in);
  }
  if (durable) ::fsync(::dirfd(dir));
  if (sync_all) ::syncfs(::dirfd(dir));
  ::closedir(dir);
  return 0;
}
