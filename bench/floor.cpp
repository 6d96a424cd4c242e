// floor: the least a btndim run could cost. In the current folder, for every "*.tga" entry (any
// case) it makes the system calls an ideal btndim makes for a file, and nothing else: open and
// fstat, one read, the existence test of the copy's name, one exclusive create, one write, and
// the closes, for the icons btndim would convert. No colour map, no text.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

namespace {

bool EndsWithTga(const char* name) {
  const std::size_t length = std::strlen(name);
  return length >= 4 && ::strcasecmp(name + length - 4, ".tga") == 0;
}

}  // namespace

int main() {
  DIR* dir = ::opendir(".");
  if (dir == nullptr) return 1;
  static unsigned char buffer[16 + 2 + 4 * 64 * 64];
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
      if (got >= 16 && width <= 64 && height <= 64 && got >= size) {
        const std::string copy_name = std::string("DIS") + entry->d_name;
        const int existing = ::open(copy_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (existing >= 0) {
          ::close(existing);
        } else {
          const int out = ::open(copy_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
          if (out >= 0) {
            if (::write(out, buffer, static_cast<std::size_t>(size)) != size) {
              ::unlink(copy_name.c_str());
            }
            ::close(out);
          }
        }
      }
    }
    ::close(in);
  }
  ::closedir(dir);
  return 0;
}
