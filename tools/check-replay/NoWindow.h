#pragma once

namespace brakkafell {

// The callback the shell gave glutCloseFunc (null if none): what closing the
// window would run.
void (*windowCloseCallback())();

}  // namespace brakkafell
