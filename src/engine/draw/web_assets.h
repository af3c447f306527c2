#pragma once
// In the browser only what the title shows comes with the page; the rest
// arrives in the background, several files at a time, while the game runs.
// Nothing here waits: a file not in yet is reported as coming, and whoever
// needs it asks for it to come first. Outside the browser every file is on
// disk already.
#include <string>
#include <vector>

namespace eng {

enum class AssetState { Here, Coming, Missing };

// Where the asset at fullPath (relative name: relative) stands.
AssetState AssetStatus(const std::string& fullPath, const std::string& relative);

// Moves the files under these relative prefixes ("robots/", "ui/btn_")
// to the front of the background download.
void WantAssets(const std::vector<std::string>& prefixes);

// Those of these files (relative names) that are in, by the download's own
// count: asking the file system for each is slow in the browser.
std::vector<std::string> AssetsHere(const std::vector<std::string>& relatives);

// Share of the bytes under these prefixes that are in, 0..1 (1 when all are
// in, or when none is waited for).
double AssetsIn(const std::vector<std::string>& prefixes);

}  // namespace eng
