// Other processes of the player's, as far as the game's files need to know them: a temporary
// file names the game that wrote it by its process number, and may go only once that game has.
#pragma once

// True only when no process has the number `pid` any more; a process the system will not say
// anything about (another user's) counts as running.
bool ProcessIsGone(long pid);
