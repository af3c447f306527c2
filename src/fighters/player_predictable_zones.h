#pragma once
// Turns the human fighter's two look-ahead zones toward where its robot is
// heading, every frame whatever the state: the far one (where a flash would
// land) 10 degrees per unit of walking direction, the near one 3. Only the
// computer's aim ray reads them.
#include "engine/core/node.h"

class PlayerController;

class PlayerPredictableZones : public eng::Component {
 public:
  void Start() override;
  void Update() override;

  eng::Node* ifPlayerFlash = nullptr;  // scene: tagged "IfPlayerFlash"
  eng::Node* ifPlayerMove = nullptr;   // scene: tagged "IfPlayerMove"

 private:
  PlayerController* player = nullptr;
};
