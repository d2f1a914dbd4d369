#pragma once

// The frame-rate tool's stand-in for glutSolidSphere: the game's tanks and
// bead call it unchanged, and it either passes the call on to freeglut (the
// game as it is) or, once switched on, replays a display list compiled from
// freeglut's own sphere of that size the first time it is asked for.
void drawSpheresFromLists(bool on);
