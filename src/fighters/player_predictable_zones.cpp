/*
 * Copies the sibling PlayerController's walking direction onto two zone nodes, so -1 sets them to
 * -10 and -3 degrees.
 */
#include "fighters/player_predictable_zones.h"

#include "fighters/player_controller.h"

void PlayerPredictableZones::Start() { player = node()->Get<PlayerController>(); }

void PlayerPredictableZones::Update() {
  if (!player) return;
  const float a = float(player->PlayerDir());
  if (ifPlayerFlash) ifPlayerFlash->SetLocalRotation(a * 10);
  if (ifPlayerMove) ifPlayerMove->SetLocalRotation(a * 3);
}
