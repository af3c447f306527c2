#pragma once
// The hook's hand: whatever its trigger touches is reported up to the fighter.
#include "engine/core/node.h"

class ZorboGrabHand : public eng::Component {
 public:
  void OnTriggerEnter(eng::Node* other) override;
};
