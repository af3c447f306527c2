#pragma once
// Where the game's art, sounds and fonts are read from.
#include <string>

namespace eng {

// The asset folder: $ZORBO_ASSETS when set, else the assets/ beside the binary
// (a build folder), else the installed folder found from the binary's
// (../share/games/zorbo). No folder of the machine that built it is compiled in.
const std::string& AssetDir();
std::string AssetPath(const std::string& relative);

}  // namespace eng
