#pragma once
// Which files each scene needs before it is entered: in the browser they
// may still be on their way. While they come, the screen being left stays
// on show with the download's progress over it.
#include <string>
#include <vector>

namespace eng {
class Engine;
}

// The asset prefixes the scene draws and plays ("robots/", ...); empty for
// the title, whose files come with the page.
std::vector<std::string> SceneAssets(const std::string& scene);

// The pictures the scene draws first that do not come with the page and take
// long to decode all at once (the shop's previews, a match's robots as last
// chosen): while the scene waits for its files, those already in are
// decoded, a slice a frame.
std::vector<std::string> ScenePictures(const std::string& scene);

// The sound effects and announcer lines (in the profile's language) the
// scene may play: the browser decodes them ahead, as they arrive.
std::vector<std::string> SceneSounds(const std::string& scene);

// The engine's scene gate: true once the scene's files are in. Until then
// it asks for them first and shows how far they are.
bool SceneAssetsReady(eng::Engine& e, const std::string& scene);
