/*
 * Registers six scenes by calling each one's own register function in turn.
 */
#include "scenes/scenes.h"

#include "scenes/scene_builders.h"

void RegisterGameScenes() {
  RegisterMainScene();
  RegisterPvpScene();
  RegisterShopScene();
  RegisterPvaScene();
  RegisterTrophiesScene();
  RegisterOnlineScene();
}
