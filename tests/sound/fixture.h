// A main window for the error boxes, the test controls on, and the sound
// calls that the stand-ins recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32.h"

namespace soundtest {

using Calls = std::vector<std::string>;

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override;
};

// The recorded calls of the sound stand-ins, with "MessageBoxA" where a box
// was shown; window calls left out.
Calls SoundCalls();
// The texts of the message boxes so far.
std::vector<std::string> BoxTexts();
// A fresh directory under $TMPDIR, removed when the test program ends.
std::string TempDir();
bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

}  // namespace soundtest
