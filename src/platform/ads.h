#pragma once
// The advertising service. Our own implementation shows house ads drawn in the
// game: an interstitial is a full-screen card with a close button "AdClose"; a
// rewarded ad is a card with a 5 s countdown (unscaled time) and a skip button
// "AdSkip". A load takes 1 s of unscaled time; with fill off nothing ever loads.
// Every request, show and outcome is traced as an "ad" event.
#include <functional>
#include <memory>
#include <string>

namespace eng { class Engine; }

namespace plat {

// The words and the picture of the house ad cards.
struct AdCardWords {
  std::string title = "AD";
  std::string skip = "Skip";
  std::string interstitialLine = "Thanks for playing Zorbo!";
  std::string rewardedLine = "Watch to the end for a reward";
  std::string rewardEarned = "Reward earned";
  std::string picture = "ui/ad_card.png";
};

class AdService {
 public:
  // The game's words for the cards, asked each time one shows (the player may
  // have changed the language since). Without it the cards are in English.
  static void SetCardWords(std::function<AdCardWords()> words);

  static bool IsInitialized();
  static void Initialize();
  static void SetFill(bool fill);  // --ads house (true) | none (false)

  static void LoadInterstitial();
  static bool IsInterstitialReady();
  static void ShowInterstitial();
  static void LoadRewarded();
  static bool IsRewardedReady();
  static void ShowRewarded();
  static bool IsShowing();

  using RewardHandler = std::function<void(const std::string& network, const std::string& location)>;
  static int AddRewardedCompleted(RewardHandler h);
  static int AddRewardedSkipped(RewardHandler h);
  static void Remove(int id);

  // Advances loads and the shown card; called once per frame by the runner.
  static void Tick(eng::Engine& e);
  // Every load under way ends now (a match shared with another device
  // starts: its frames must not hear of this device's own timing).
  static void FinishLoads();
  static void Reset();  // tests

 private:
  static void AdvanceLoads(double dt);
};

// One interstitial ad object of an ad unit (for the screen ad loader).
class InterstitialAd {
 public:
  explicit InterstitialAd(std::string unitId);
  ~InterstitialAd();
  InterstitialAd(const InterstitialAd&) = delete;
  InterstitialAd& operator=(const InterstitialAd&) = delete;
  void Load();  // with an empty request
  bool IsLoaded() const;
  void Show();
  std::function<void()> onClosed;
  std::function<void()> onLoaded;
  const std::string& UnitId() const { return unit_; }
  struct State;

 private:
  std::string unit_;
  std::shared_ptr<State> state_;
};

}  // namespace plat
