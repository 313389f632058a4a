#include "platform/exit.h"

#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {
namespace {
bool g_box = false;
bool g_failure = false;
bool g_quitTaken = false;

pid_t g_forking = 0;  // the process that forks, read in the child

void BeforeFork() { g_forking = getpid(); }

void InChild() {
  // Killed when the thread that forked ends, which for the game's children
  // (SDL's message boxes) is the main thread, so with the game.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // Ended before the line above took hold: no signal will come, so the
  // child ends as the signal would have ended it.
  if (getppid() != g_forking) kill(getpid(), SIGKILL);
}
}  // namespace

int ExitStatus(int entryResult) { return g_box || g_failure || !g_quitTaken ? 1 : entryResult; }

void NoteBox() { g_box = true; }
void NoteFailure() { g_failure = true; }
void NoteQuitTaken() { g_quitTaken = true; }

void EndChildrenWithTheGame() {
  static bool tied = false;
  if (tied) return;
  tied = pthread_atfork(BeforeFork, nullptr, InChild) == 0;
}

}  // namespace platform
