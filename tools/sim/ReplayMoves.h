// slidemerge-sim --replay FILE: the moves a recorded session's game made and its score, read from the
// replay's checks (what the game stood at after each move) without running the game.
#pragma once

#include <string>

// Prints one JSON line per move and a summary; with endState only the session's recorded final state
// object. Returns the exit status (1: not a replay, or no end recorded for endState).
int printReplayMoves(const std::string& path, bool endState);
