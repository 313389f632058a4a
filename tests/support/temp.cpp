/*
 * Makes uniquely named folders and lists them under a lock; the first success registers RemoveAll
 * with atexit, which deletes them all at exit.
 */
#include "tests/support/temp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace testsupport {
namespace {

std::mutex g_lock;
std::vector<std::string>* g_made = nullptr;

void RemoveAll() {
  std::lock_guard<std::mutex> hold(g_lock);
  std::error_code ignored;
  for (const std::string& dir : *g_made) std::filesystem::remove_all(dir, ignored);
  g_made->clear();
}

}  // namespace

std::string TempDir(const std::string& prefix) {
  const char* base = getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/" + prefix + "XXXXXX";
  // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
  if (!mkdtemp(&pattern[0])) {
    ADD_FAILURE() << "cannot make a temporary folder " << pattern;
    return "";
  }
  std::lock_guard<std::mutex> hold(g_lock);
  if (!g_made) {
    // Never freed, so the list outlives static destructors and is still there for RemoveAll.
    g_made = new std::vector<std::string>;
    atexit(RemoveAll);
  }
  g_made->push_back(pattern);
  return pattern;
}

}  // namespace testsupport
