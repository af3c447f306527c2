// Platform services from the command line: data folder, language, ads and the
// apps the installed-app query reports.
#include <filesystem>

#include "app/options.h"
#include "platform/ads.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "platform/web_saves.h"

bool SetUpPlatform(const RunOptions& o, std::string* error) {
  auto fail = [&](std::string msg) {
    if (error) *error = std::move(msg);
    return false;
  };
  if (o.ads != "house" && o.ads != "none")
    return fail("--ads must be house or none, not \"" + o.ads + "\"");
  if (!o.lang.empty() && !plat::IsKnownLanguageName(o.lang))
    return fail("--lang must be a language name such as Korean or English, not \"" + o.lang + "\"");

  if (!o.dataDir.empty()) {
    plat::SetDataDir(o.dataDir);
    std::error_code ec;
    if (!std::filesystem::is_directory(o.dataDir, ec))
      return fail("cannot use the data folder \"" + o.dataDir + "\": it cannot be created");
  }
  plat::GuardedPrefs::Reset();  // opened again from the data folder on first use
  plat::OverrideSystemLanguage(o.lang);
  plat::AdService::SetFill(o.ads == "house");
  plat::SetInstalledApps(o.installedApps);
  return true;
}

void TickPlatform(eng::Engine& e) {
  plat::AdService::Tick(e);
  plat::SavesTick();
}
