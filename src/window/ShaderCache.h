#pragma once

namespace brakkafell {

// Mesa keeps the shaders it compiles in a folder of the user's; when that
// folder cannot be made (a home folder that does not exist or cannot be
// written, as for system users) it says so on standard error and goes on
// without. The game makes the folder as Mesa would, before GL is loaded,
// and where that fails turns Mesa's cache off itself, which Mesa takes
// silently: the game plays alike either way. A cache the user turned off or
// placed stays as chosen.
void quietShaderCache();

}  // namespace brakkafell
