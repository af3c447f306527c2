// Device services: the system language, the build flag, opening an address,
// quitting and the installed-app query.
#include "platform/device.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "platform/prefs.h"

namespace plat {
namespace {

// Allocated once and never freed, so the reference stays valid even while other statics are torn
// down. An empty string means no override is set.
std::string& LanguageOverride() {
  static auto* lang = new std::string();
  return *lang;
}

std::set<std::string>& InstalledFromFlag() {
  static auto* ids = new std::set<std::string>();
  return *ids;
}

// Narrows the half-open range [b, e) from both ends, so an all-blank string gives an empty one.
// The casts matter: std::isspace is undefined for a negative char.
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

struct LanguageName {
  const char* code;
  const char* name;
};
// ISO 639-1 codes of the languages a phone is likely to report.
constexpr LanguageName kLanguages[] = {
    {"ko", "Korean"},     {"en", "English"},    {"ja", "Japanese"},   {"zh", "Chinese"},
    {"fr", "French"},     {"de", "German"},     {"es", "Spanish"},    {"it", "Italian"},
    {"pt", "Portuguese"}, {"ru", "Russian"},    {"ar", "Arabic"},     {"hi", "Hindi"},
    {"th", "Thai"},       {"vi", "Vietnamese"}, {"id", "Indonesian"}, {"tr", "Turkish"},
    {"nl", "Dutch"},      {"pl", "Polish"},     {"sv", "Swedish"},    {"uk", "Ukrainian"},
};

}  // namespace

// Only the part before the first separator counts, in lower case: "ko_KR.UTF-8" is cut to "ko" and
// gives "Korean". An empty code matches no entry and falls through to "English".
std::string LanguageNameOf(const std::string& code) {
  std::string c;
  for (char ch : code) {
    if (ch == '_' || ch == '-' || ch == '.') break;
    c.push_back(char(std::tolower(static_cast<unsigned char>(ch))));
  }
  for (auto& l : kLanguages)
    if (c == l.code) return l.name;
  return "English";
}

bool IsKnownLanguageName(const std::string& name) {
  for (auto& l : kLanguages)
    if (name == l.name) return true;
  return false;
}

// The override wins; otherwise only the first preferred locale is used, even when it is unknown
// and a later one is in the table.
std::string SystemLanguage() {
  if (!LanguageOverride().empty()) return LanguageOverride();
  std::string lang = "English";
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    // SDL ends the list with an entry whose language is null, so this test also covers an empty
    // list.
    if (locales[0].language) lang = LanguageNameOf(locales[0].language);
    SDL_free(locales);
  }
  return lang;
}

// Stores the name unchecked; IsKnownLanguageName is the test for a name from outside.
void OverrideSystemLanguage(const std::string& lang) { LanguageOverride() = lang; }

bool IsDevelopmentBuild() {
#ifdef ZORBO_DEVELOPMENT_BUILD
  return true;
#else
  return false;
#endif
}

void OpenAddress(const std::string& url) {
  eng::Log("open address " + url);
  eng::Engine* e = eng::Engine::Current();
  // Headless runs and tests only record the request. SDL hands the address to
  // the system's opener as one argument; no shell sees it.
  if (!e || e->Options().headless || url.empty()) return;
  if (SDL_OpenURL(url.c_str()) != 0) eng::LogWarning(std::string("cannot open address: ") + SDL_GetError());
}

void Quit() {
  if (eng::Engine* e = eng::Engine::Current()) e->RequestQuit();
}

bool FullscreenAvailable() {
#ifdef __EMSCRIPTEN__
  return EM_ASM_INT({ return Module.zorboFullscreen ? Module.zorboFullscreen.available() : 0; }) != 0;
#else
  return true;
#endif
}

void ToggleFullscreen() {
  bool on = false;
#ifdef __EMSCRIPTEN__
  // The page asks; a browser grants it in the few seconds after a tap.
  on = EM_ASM_INT({ return Module.zorboFullscreen ? Module.zorboFullscreen.toggle() : 0; }) != 0;
#else
  static bool headlessOn = false;
  SDL_Window* w = SDL_GetKeyboardFocus();
  // No window has keyboard focus while the player is in another program, so fall back to the first
  // window SDL numbered.
  if (!w) w = SDL_GetWindowFromID(1);
  if (w && (SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN) == 0) {
    // The desktop flag includes the plain full-screen bit, so a window in either mode counts as on
    // and is switched back.
    on = (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    if (SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
      eng::LogWarning(std::string("cannot switch full screen: ") + SDL_GetError());
      // Leave before the log line below, which would report a switch that did not happen.
      return;
    }
  } else {
    // With no visible window, a remembered flag stands in for the state, so repeated calls log on,
    // off, on.
    on = headlessOn = !headlessOn;
  }
#endif
  eng::Log(on ? "fullscreen on" : "fullscreen off");
}

void SetInstalledApps(const std::string& commaSeparated) {
  auto& ids = InstalledFromFlag();
  ids.clear();
  size_t start = 0;
  // The bound includes size() so that a trailing comma or empty text ends cleanly. For "a, b,"
  // start goes 0, 2, 5; the last piece is empty and skipped, and start becomes 6.
  while (start <= commaSeparated.size()) {
    size_t comma = commaSeparated.find(',', start);
    if (comma == std::string::npos) comma = commaSeparated.size();
    std::string id = Trim(commaSeparated.substr(start, comma - start));
    if (!id.empty()) ids.insert(id);
    start = comma + 1;
  }
}

// The file is read anew on each call that the flag's set does not answer, so edits to it count at
// once. A missing file means not installed. Lines are trimmed but id is not.
bool IsAppInstalled(const std::string& id) {
  if (id.empty()) return false;
  if (InstalledFromFlag().count(id)) return true;
  std::ifstream in(std::filesystem::path(DataDir()) / "installed-apps.txt");
  std::string line;
  while (in && std::getline(in, line))
    if (Trim(line) == id) return true;
  return false;
}

}  // namespace plat
