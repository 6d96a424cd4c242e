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
//
// floor --syncfs --threads N: the same, the entries split among N threads that make copies at
// once, then one syncfs: the least a program making copies on several threads could cost.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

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

// Makes the copy of the icon `name`, reading it through `buffer`.
void MakeCopy(const char* name, unsigned char* buffer, std::size_t room, bool durable) {
  const int in = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) return;
  struct stat info {};
  if (::fstat(in, &info) == 0 && S_ISREG(info.st_mode)) {
    const ssize_t got = ::read(in, buffer, room);
    const long width = got >= 16 ? buffer[12] | buffer[13] << 8 : 0;
    const long height = got >= 16 ? buffer[14] | buffer[15] << 8 : 0;
    const long size = 18 + 4 * width * height;
    if (got >= 16 && width <= btndim::kSizeLimit && height <= btndim::kSizeLimit && got >= size) {
      // Look before writing, so that a copy that exists costs no write.
      const std::string copy_name = std::string("DIS") + name;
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

// Page-aligned, as btndim's buffers are: on some processors the copy into the file's pages is
// several times slower from a buffer that starts just before a page boundary.
struct alignas(4096) Buffer {
  unsigned char bytes[16 + 2 + 4 * btndim::kSizeLimit * btndim::kSizeLimit];
};

}  // namespace

int main(int argc, char** argv) {
  bool durable = false;
  bool sync_all = false;
  long threads = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--durable") == 0) durable = true;
    if (std::strcmp(argv[i], "--syncfs") == 0) sync_all = true;
    if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) threads = std::atol(argv[++i]);
  }
  if (threads < 1) return 2;
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return 1;
  if (threads == 1) {
    static Buffer buffer;
    while (const dirent* entry = ::readdir(dir)) {
      if (!EndsWithTga(entry->d_name) || std::strncmp(entry->d_name, "DIS", 3) == 0) continue;
      MakeCopy(entry->d_name, buffer.bytes, sizeof buffer.bytes, durable);
    }
  } else {
    // The listing first, then a share of it a thread.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
      if (EndsWithTga(entry->d_name) && std::strncmp(entry->d_name, "DIS", 3) != 0) {
        names.emplace_back(entry->d_name);
      }
    }
    std::vector<Buffer> buffers(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (std::size_t t = 0; t < buffers.size(); ++t) {
      workers.emplace_back([&names, &buffers, t, durable] {
        for (std::size_t i = t; i < names.size(); i += buffers.size()) {
          MakeCopy(names[i].c_str(), buffers[t].bytes, sizeof buffers[t].bytes, durable);
        }
      });
    }
    for (std::thread& worker : workers) worker.join();
  }
  if (durable) ::fsync(::dirfd(dir));
  if (sync_all) ::syncfs(::dirfd(dir));
  ::closedir(dir);
  return 0;
}
