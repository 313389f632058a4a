// How the process ends: its exit status, settled from what the platform saw
// of the run (the game's entry returns 0 whichever way the run ended), and
// its children going with it.
#pragma once

namespace platform {

// 1 when the run ended early (the message loop never took the quit
// message), showed an error box or met a failure the game never hears of;
// otherwise the entry's own result.
int ExitStatus(int entryResult);

// For the stand-ins: a message box was asked for; a failure the game does
// not see (its window destroyed by another program); the loop took the
// quit message.
void NoteBox();
void NoteFailure();
void NoteQuitTaken();

// Every child process made from now on (SDL shows its message boxes from
// one) is killed when the game ends, however it ends: no box outlives it.
void EndChildrenWithTheGame();

}  // namespace platform
