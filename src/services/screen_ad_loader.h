#pragma once
// Prepares one interstitial straight from the ad network when its scene
// starts, and ten seconds later waits until it has loaded.
#include <memory>
#include <string>

#include "engine/core/node.h"
#include "platform/ads.h"

class ScreenAdLoader : public eng::Component {
 public:
  ScreenAdLoader();

  std::string unitID;
  std::string test_unitID;
  std::unique_ptr<plat::InterstitialAd> screenAd;

  void Show();
  void Start() override;

 private:
  void InitAd();
  eng::Routine ShowScreenAd();
  eng::Routine ShowAfter(float seconds);
};
