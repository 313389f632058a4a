// Folders for a test's own files, under $TMPDIR (default /tmp), removed with
// all they hold when the test program ends.
#pragma once

#include <string>

namespace testsupport {

// A fresh folder named prefix plus a unique tail; fails the test and returns
// "" when none can be made.
std::string TempDir(const std::string& prefix);

}  // namespace testsupport
