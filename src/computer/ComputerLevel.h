#pragma once

namespace brakkafell {

// How well a computer seat aims: its error on the first shot at a target and
// how fast that error shrinks over the shots that follow.
enum class ComputerLevel { Easy, Normal, Hard };

}  // namespace brakkafell
