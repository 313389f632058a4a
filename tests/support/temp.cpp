/*
 * Makes uniquely named temporary folders and lists them for a handler that deletes them at normal
 * process exit. Special entries made at a path are not listed, so they are cleaned up only inside
 * such a folder. Failures are recorded as non-fatal, so callers must still check the result.
 */
#include "tests/support/temp.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace testsupport {
namespace {

std::mutex g_lock;
// Null until the first folder is made; the list itself is never freed, so it still exists when the
// exit handler runs.
std::vector<std::string>* g_made = nullptr;

void RemoveAll() {
  std::lock_guard<std::mutex> hold(g_lock);
  std::error_code ignored;
  // The error_code overload reports failure without throwing, so one stubborn folder doesn't stop
  // the rest.
  for (const std::string& dir : *g_made) std::filesystem::remove_all(dir, ignored);
  g_made->clear();
}

}  // namespace

std::string TempDir(const std::string& prefix) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp overwrites the six X's in place, so pattern then holds the real name.
  if (!mkdtemp(&pattern[0])) {
    ADD_FAILURE() << "cannot make a temporary folder " << pattern;
    return "";
  }
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_made) {
    g_made = new std::vector<std::string>;
    atexit(RemoveAll);
  }
  g_made->push_back(pattern);
  return pattern;
}

const char* Name(NotAFile kind) {
  switch (kind) {
    case NotAFile::kFifo: return "fifo";
    case NotAFile::kFolder: return "folder";
    case NotAFile::kDevice: return "device";
    case NotAFile::kSocket: return "socket";
  }
  return "?";
}

bool MakeNotAFile(const std::string& path, NotAFile kind) {
  bool made = false;
  switch (kind) {
    case NotAFile::kFifo: made = mkfifo(path.c_str(), 0600) == 0; break;
    case NotAFile::kFolder: made = mkdir(path.c_str(), 0700) == 0; break;
    case NotAFile::kDevice: made = symlink("/dev/zero", path.c_str()) == 0; break;
    case NotAFile::kSocket: {
      // The socket's file stays once it is closed; opening it fails.
      sockaddr_un address = {};
      address.sun_family = AF_UNIX;
      // Leaves room for the terminator: with a 108-byte sun_path, 107 characters fit and 108 leave
      // made false.
      if (path.size() >= sizeof(address.sun_path)) break;
      memcpy(address.sun_path, path.c_str(), path.size() + 1);
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      made = fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
      if (fd >= 0) close(fd);
      break;
    }
  }
  if (!made) ADD_FAILURE() << "cannot make a " << Name(kind) << " at " << path << ": " << strerror(errno);
  return made;
}

}  // namespace testsupport
