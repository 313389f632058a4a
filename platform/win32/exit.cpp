#include "platform/exit.h"

namespace platform {
namespace {
bool g_box = false;
bool g_failure = false;
bool g_quitTaken = false;
}  // namespace

int ExitStatus(int entryResult) { return g_box || g_failure || !g_quitTaken ? 1 : entryResult; }

void NoteBox() { g_box = true; }
void NoteFailure() { g_failure = true; }
void NoteQuitTaken() { g_quitTaken = true; }

}  // namespace platform
