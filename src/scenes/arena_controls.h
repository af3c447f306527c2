#pragma once
// The on-screen pieces both arenas give a human fighter: walk, hook and flash
// buttons with their cooldown faces and labels, the score and clock with their
// captions and the last-seconds text, the pause button and panel, and the
// keys beside the buttons. Positions are in the frame of a player sitting at
// the bottom of the screen; a parent turned 180 degrees serves the top seat.
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "scenes/arena_view.h"
#include "scenes/templates.h"

class PlayerController;

namespace arena {

struct FighterButtons {
  eng::Button *left = nullptr, *right = nullptr, *hook = nullptr, *flash = nullptr;
  FighterUi ui;  // cooldown faces and labels, for the fighter rig
};

// Buttons named buttonPrefix + "Left", "Right", "Flash", "Grab" (cooldown
// pieces prefix + "GrabCool", "GrabCoolText"...).
FighterButtons BuildFighterButtons(eng::Engine& e, eng::Node* parent, const std::string& prefix,
                                   const std::string& buttonPrefix);
inline FighterButtons BuildFighterButtons(eng::Engine& e, eng::Node* parent, const std::string& prefix) {
  return BuildFighterButtons(e, parent, prefix, prefix);
}
// Touch: the hook and flash fire when a finger lands on their button (pointer
// enter), so a tap acts at once; left and right walk while a finger rests on them.
void WireFighterButtons(const FighterButtons& b, PlayerController* pc);

struct MatchHud {
  eng::Text *score = nullptr, *clock = nullptr, *lastSeconds = nullptr;
};
struct HudNames {
  std::string score, clock, lastSeconds, captionPrefix;
};
// Score at the left, clock at the right, the big last-seconds text between;
// their captions go into `captions`.
MatchHud BuildMatchHud(eng::Engine& e, eng::Node* parent, const HudNames& names, eng::Color scoreColour,
                       float lastSecondsAlpha, std::vector<LocalizedTexts::Caption>& captions);

// "Pause" button on `parent`, and the full-screen "PauseUI" panel with its
// "Resume" and "PauseHome" buttons (hidden).
eng::Button* BuildPauseButton(eng::Engine& e, eng::Node* parent, std::function<void()> onPause);
eng::Panel* BuildPausePanel(eng::Engine& e, eng::Node* canvas, std::function<void()> onResume,
                            std::function<void()> onHome);

// Result card buttons share one size.
eng::Button* MakeCardButton(eng::Engine& e, eng::Node* card, const std::string& name, eng::Vec2 pos,
                            const std::string& sprite, std::function<void()> onClick);

// Keys and gamepads: two players ("Horizontal1/2", "Fire1/2", "Flash1/2", one
// pad each), or one player (number 2) on both key sets and pad 0.
void BindFighterKeys(eng::Input& in, bool solo);

// Dims the game behind panels.
inline const eng::Color kDim{0.02f, 0.03f, 0.08f, 0.72f};
inline const eng::Color kCaption{1, 1, 1, 0.7f};
inline eng::Vec2 CanvasSize() { return {float(eng::kCanvasWidth), float(eng::kCanvasHeight)}; }

}  // namespace arena
