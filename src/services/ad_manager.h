#pragma once
// Game-wide advertising: an interstitial at every match result, a rewarded ad
// from the shop paying 100 gold when watched to the end.
#include <string>

#include "engine/core/node.h"

namespace eng { class Engine; }

class AdManager : public eng::Component {
 public:
  // The first active manager, kept while it lives; nullptr when none.
  static AdManager* Instance();
  // Gold paid for every rewarded ad watched to its end.
  static constexpr int RewardGold = 100;

  void OnInterstitial();
  void OnReward();

  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  ~AdManager() override;

 private:
  void RewardedAdCompletedHandler(const std::string& network, const std::string& location);
  void RewardedAdSkippedHandler(const std::string& network, const std::string& location);
  void Subscribe();
  void Unsubscribe();

  static AdManager* instance;
  int completedId_ = -1;
  int skippedId_ = -1;
};

// The surviving node "AdManager".
eng::Node* BuildAdManager(eng::Engine& e);
