#include "platform/sdl/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sdl {

bool ReadRegularFile(const std::string& path, size_t largest, std::vector<uint8_t>* bytes, std::string* reason) {
  bytes->clear();
  // Without O_NONBLOCK, opening a named pipe waits for a writer for good.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  struct stat st;
  if (fd < 0) {
    // A socket cannot be opened at all; say what it is rather than ENXIO.
    int error = errno;
    *reason = stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) ? "not a regular file" : strerror(error);
    return false;
  }
  bool ok = false;
  if (fstat(fd, &st) != 0) {
    *reason = strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    *reason = "not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > largest) {
    *reason = "larger than " + std::to_string(largest >> 20) + " MB";
  } else {
    bytes->resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    ssize_t n = 1;
    while (got < bytes->size() && n != 0) {
      n = read(fd, bytes->data() + got, bytes->size() - got);
      if (n < 0 && errno != EINTR) break;
      if (n > 0) got += static_cast<size_t>(n);
    }
    ok = got == bytes->size();
    if (!ok) {
      *reason = n < 0 ? strerror(errno) : "the file got shorter while it was read";
      bytes->clear();
    }
  }
  close(fd);
  return ok;
}

}  // namespace sdl
