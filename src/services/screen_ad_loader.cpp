/*
 * Start creates the ad and begins loading it, then chains two routines: ShowAfter sleeps and calls
 * Show, which starts ShowScreenAd to poll the ad once a frame.
 */
#include "services/screen_ad_loader.h"

#include "engine/core/trace.h"
#include "platform/device.h"
#include "profile/config.h"

namespace {
constexpr float kShowDelaySeconds = 10.0f;
}

// Both ids begin as the same configured unit; the build type matters only once one field is given
// another value.
ScreenAdLoader::ScreenAdLoader()
    : unitID(config::kInterstitialUnitId), test_unitID(config::kInterstitialUnitId) {}

void ScreenAdLoader::Start() {
  InitAd();
  StartRoutine(ShowAfter(kShowDelaySeconds), "Show");
}

void ScreenAdLoader::InitAd() {
  const std::string& unit = plat::IsDevelopmentBuild() ? test_unitID : unitID;
  screenAd = std::make_unique<plat::InterstitialAd>(unit);
  // Both handlers are set before Load, so even a load that finished at once would be logged.
  screenAd->onClosed = [] { eng::Log("광고가 닫힘"); };
  screenAd->onLoaded = [] { eng::Log("광고가 로드됨"); };
  screenAd->Load();
}

void ScreenAdLoader::Show() { StartRoutine(ShowScreenAd(), "ShowScreenAd"); }

eng::Routine ScreenAdLoader::ShowAfter(float seconds) {
  co_await eng::Seconds(seconds);
  Show();
}

eng::Routine ScreenAdLoader::ShowScreenAd() {
  // Only waits for the ad to be loaded; it does not display it.
  while (!screenAd || !screenAd->IsLoaded()) co_await eng::NextFrame();
}
