// The files each scene waits for in the browser: every scene but the title
// names some, and every name finds files (a folder renamed would leave a
// scene entered before its pictures are in).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/draw/asset_dir.h"
#include "scenes/scene_assets.h"
#include "scenes/scenes.h"

TEST(SceneAssets, EveryPrefixOfEveryScene_FindsFiles) {
  RegisterGameScenes();
  namespace fs = std::filesystem;
  for (const std::string& scene : eng::Engine::SceneNames()) {
    SCOPED_TRACE(scene);
    auto prefixes = SceneAssets(scene);
    EXPECT_EQ(prefixes.empty(), scene == "Main");
    for (const std::string& p : prefixes) {
      int found = 0;
      for (const auto& f : fs::recursive_directory_iterator(eng::AssetDir()))
        if (f.is_regular_file() && fs::relative(f.path(), eng::AssetDir()).generic_string().rfind(p, 0) == 0) ++found;
      EXPECT_GT(found, 0) << p;
    }
  }
}
