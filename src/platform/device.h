#pragma once
// Device services: language, build flag, opening an address, quitting.
#include <string>

namespace plat {

// The device's language as a name: "Korean", "English", ... (from SDL's
// preferred locales; --lang overrides it).
std::string SystemLanguage();
void OverrideSystemLanguage(const std::string& lang);  // "" clears the override
// The English name of a language code or locale ("ko", "ko_KR.UTF-8" -> "Korean");
// "English" for codes we do not know.
std::string LanguageNameOf(const std::string& code);
// Whether SystemLanguage can report this name (checks --lang).
bool IsKnownLanguageName(const std::string& name);

// On in Debug builds.
bool IsDevelopmentBuild();

// Opens the address in the system (logged and traced; not opened headless).
void OpenAddress(const std::string& url);

// Asks the game to quit at the end of the frame.
void Quit();

// Full screen. Not offered where it cannot be had: a browser that has no
// full-screen mode for pages, or the installed web app (already full screen).
bool FullscreenAvailable();
// Switches the window (or the page) to full screen and back; logged
// "fullscreen on" / "fullscreen off". Headless it only logs.
void ToggleFullscreen();

// Installed-app query: from --installed-apps and from the file
// installed-apps.txt (one identifier a line) in the data folder.
void SetInstalledApps(const std::string& commaSeparated);
bool IsAppInstalled(const std::string& id);

}  // namespace plat
