#pragma once
// In the browser only the pictures the title needs come with the page; the
// rest arrive in the background. A file asked for before it arrived is
// fetched there and then.
#include <string>

namespace eng {

// Makes sure the asset at fullPath (relative name: relative) is in the file
// system. Does nothing outside the browser.
void EnsureAssetFile(const std::string& fullPath, const std::string& relative);

}  // namespace eng
