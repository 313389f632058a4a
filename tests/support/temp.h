// Folders for a test's own files, under $TMPDIR (default /tmp), removed with
// all they hold when the test program ends; and things that are not files.
#pragma once

#include <string>

namespace testsupport {

// A fresh folder named prefix plus a unique tail; fails the test and returns
// "" when none can be made.
std::string TempDir(const std::string& prefix);

// What can stand where a game file should be and is no regular file.
enum class NotAFile { kFifo, kFolder, kDevice, kSocket };
const char* Name(NotAFile kind);
// Makes one at path (the device: a link to /dev/zero, which never ends);
// fails the test and returns false when it can't.
bool MakeNotAFile(const std::string& path, NotAFile kind);

}  // namespace testsupport
