#pragma once
// Where the game's art, sounds and fonts are read from.
#include <string>

namespace eng {

// The asset folder: $ZORBO_ASSETS when set, else the installed folder next to
// the binary (share/games/zorbo), else the build tree's copy, else the source
// tree's folder.
const std::string& AssetDir();
std::string AssetPath(const std::string& relative);

}  // namespace eng
