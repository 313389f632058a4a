// The committed pictures, music and sounds are exactly what the generator
// makes, so they can be remade (and reviewed) from the source.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/assets/asset_files.h"
#include "tests/support/temp.h"

// Runs the generator as a child process on a temporary directory, then compares each listed
// picture and sound there with its committed copy, byte for byte. The lists in asset_files decide
// what is compared, so an extra output file goes unnoticed.
extern char** environ;

namespace {

int RunGenerator(const std::string& out_dir) {
  std::string program = ASSETGEN_PATH;
  std::string arg = out_dir;
  // posix_spawn takes non-const strings, hence the local copies; the null ends the list.
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // A child killed by a signal has no exit code and gives -1, like a failed spawn.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Generator, MakesExactlyTheCommittedFiles) {
  const std::string dir = testsupport::TempDir("assetgen-");
  ASSERT_FALSE(dir.empty());
  ASSERT_EQ(RunGenerator(dir), 0) << ASSETGEN_PATH;

  std::vector<std::string> files;
  for (const auto& p : assets::kPictures) files.push_back(std::string("img/") + p.name);
  for (const char* s : assets::kSoundFiles) files.push_back(std::string("BGM/") + s);
  for (const std::string& file : files) {
    const std::vector<uint8_t> made = assets::ReadFile(dir + "/" + file);
    const std::vector<uint8_t> committed = assets::ReadFile(assets::SourcePath(file));
    // ReadFile gives empty for a missing file, so two missing files would compare equal.
    ASSERT_FALSE(made.empty()) << file << " was not made";
    EXPECT_EQ(made.size(), committed.size()) << file;
    // Ends at the shorter length when one file is a prefix: 8 for matching files of 10 and 8
    // bytes.
    size_t first = 0;
    while (first < made.size() && first < committed.size() && made[first] == committed[first]) ++first;
    EXPECT_TRUE(made == committed) << file << " differs from the committed file from byte " << first
                                   << " (run assetgen on the repository root to remake it)";
  }
}

}  // namespace
