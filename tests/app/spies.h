// A stand-in around the device that writes every call the frame driver
// makes, in order, into one timeline with the music calls and debug lines.
#pragma once

#include <string>
#include <vector>

namespace spies {

// Wraps g_pDevice so that its calls land in the timeline; forgets what the
// timeline held.
void Install();
// The calls and debug lines since Install or the last Forget, in order.
const std::vector<std::string>& Timeline();
void Forget();
// From now on the timeline also holds the vertex format and render states set.
void NoteStates();

}  // namespace spies
