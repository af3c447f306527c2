#include "scenes/arena_controls.h"

#include "fighters/keyboard_input.h"
#include "fighters/player_controller.h"

namespace arena {

namespace {

// A robot at home reaches 728 px below the centre; the buttons start under it.
const eng::Vec2 kMoveSize{170, 170}, kActionSize{190, 190};
const eng::Vec2 kLeftPos{-415, -830}, kRightPos{-225, -830};
const eng::Vec2 kFlashPos{215, -830}, kHookPos{415, -830};
constexpr int kCoolFont = 44;
const eng::Color kCoolTint{1, 1, 1, 0.85f};
// A dark disc under each cooldown number: the white hook and flash pictures
// would otherwise swallow the white digits.
const eng::Vec2 kCoolBackingSize{128, 128};
const eng::Color kCoolBacking{0.25f, 0.25f, 0.25f, 0.9f};

const eng::Vec2 kScorePos{-420, -330}, kClockPos{420, -330};
constexpr int kScoreFont = 96, kClockFont = 72;
const eng::Vec2 kScoreCaptionPos{-420, -255}, kClockCaptionPos{420, -255};
constexpr int kCaptionFont = 36;
const eng::Vec2 kLastSecondsPos{0, -260};
constexpr int kLastSecondsFont = 240;

// The picture is small, its touch area takes a thumb.
const eng::Vec2 kPausePos{-458, 0}, kPauseSize{120, 120}, kPauseTouch{156, 156};
const eng::Vec2 kResumePos{0, 0}, kResumeSize{260, 260};
const eng::Vec2 kPauseHomePos{0, -420}, kPauseHomeSize{180, 180};
const eng::Vec2 kCardButtonSize{180, 180};

eng::Image* CoolFace(eng::Engine& e, eng::Button* on, const std::string& name, const char* sprite) {
  eng::Image* i = MakeImage(e, on->node(), name, {0, 0}, kActionSize, sprite, kCoolTint);
  i->fillMethod = eng::Image::Fill::Radial;
  i->SetFill(0);  // nothing cools before its first use: the button starts bright
  return i;
}

// The countdown label: its node carries the backing first, so the disc draws
// under the digits and shows and hides with them.
eng::Text* CoolLabel(eng::Engine& e, eng::Button* on, const std::string& name, const char* sprite) {
  eng::Node* n = e.CreateNode(name, on->node());
  n->Add<eng::Image>([&](eng::Image& i) {
    i.size = kCoolBackingSize;
    i.sprite = {sprite};
    i.color = kCoolBacking;
  });
  return n->Add<eng::Text>([](eng::Text& t) {
    t.size = kActionSize;
    t.fontSize = kCoolFont;
    t.bold = true;
  });
}

}  // namespace

FighterButtons BuildFighterButtons(eng::Engine& e, eng::Node* parent, const std::string& prefix,
                                   const std::string& buttonPrefix) {
  FighterButtons b;
  // Walking under the left thumb, hook and flash under the right, at the
  // screen's bottom corners.
  b.left = Anchor(MakeButton(e, parent, buttonPrefix + "Left", kLeftPos, kMoveSize, "ui/btn_left.png", {}), kBottomLeft);
  b.right = Anchor(MakeButton(e, parent, buttonPrefix + "Right", kRightPos, kMoveSize, "ui/btn_right.png", {}), kBottomLeft);
  b.flash = Anchor(MakeButton(e, parent, buttonPrefix + "Flash", kFlashPos, kActionSize, "ui/btn_flash.png", {}), kBottomRight);
  b.hook = Anchor(MakeButton(e, parent, buttonPrefix + "Grab", kHookPos, kActionSize, "ui/btn_hook.png", {}), kBottomRight);
  // Cooldown faces fill up over their buttons; the labels count down on top.
  b.ui.GrabCoolTimer = CoolFace(e, b.hook, prefix + "GrabCool", "ui/cool_hook.png");
  b.ui.FlashCoolTimer = CoolFace(e, b.flash, prefix + "FlashCool", "ui/cool_flash.png");
  b.ui.GrabCoolText = CoolLabel(e, b.hook, prefix + "GrabCoolText", "ui/cool_hook.png");
  b.ui.FlashCoolText = CoolLabel(e, b.flash, prefix + "FlashCoolText", "ui/cool_flash.png");
  return b;
}

void WireFighterButtons(const FighterButtons& b, PlayerController* pc) {
  b.left->onPointerEnter = [pc] { pc->ButtonEnter("left"); };
  b.left->onPointerExit = [pc] { pc->ButtonExit("left"); };
  b.right->onPointerEnter = [pc] { pc->ButtonEnter("right"); };
  b.right->onPointerExit = [pc] { pc->ButtonExit("right"); };
  b.hook->onPointerEnter = [pc] { pc->OnGrab(); };
  b.flash->onPointerEnter = [pc] { pc->OnFlash(); };
}

MatchHud BuildMatchHud(eng::Engine& e, eng::Node* parent, const HudNames& names, eng::Color scoreColour,
                       float lastSecondsAlpha, std::vector<LocalizedTexts::Caption>& captions) {
  MatchHud h;
  // The score keeps to the screen's left side, the clock to its right.
  h.score = Anchor(MakeText(e, parent, names.score, kScorePos, {220, 120}, kScoreFont, scoreColour), kLeft);
  captions.push_back({Anchor(MakeText(e, parent, names.captionPrefix + "ScoreCaption", kScoreCaptionPos,
                                      {220, 44}, kCaptionFont, kCaption),
                             kLeft),
                      "점수", "SCORE"});
  h.clock = Anchor(MakeText(e, parent, names.clock, kClockPos, {220, 100}, kClockFont), kRight);
  captions.push_back({Anchor(MakeText(e, parent, names.captionPrefix + "ClockCaption", kClockCaptionPos,
                                      {220, 44}, kCaptionFont, kCaption),
                             kRight),
                      "시간", "TIME"});
  h.lastSeconds = MakeText(e, parent, names.lastSeconds, kLastSecondsPos, {800, 280}, kLastSecondsFont,
                           {1, 1, 1, lastSecondsAlpha});
  return h;
}

eng::Button* BuildPauseButton(eng::Engine& e, eng::Node* parent, std::function<void()> onPause) {
  eng::Button* b = MakeButton(e, parent, "Pause", kPausePos, kPauseSize, "ui/btn_pause.png", std::move(onPause));
  b->touchArea = kPauseTouch;
  b->anchor = kLeft;
  return b;
}

eng::Panel* BuildPausePanel(eng::Engine& e, eng::Node* canvas, std::function<void()> onResume,
                            std::function<void()> onHome) {
  eng::Panel* pauseUi = MakeScreenPanel(e, canvas, "PauseUI", kDim);
  pauseUi->blocksPointers = true;
  MakeButton(e, pauseUi->node(), "Resume", kResumePos, kResumeSize, "ui/btn_continue.png", std::move(onResume));
  MakeButton(e, pauseUi->node(), "PauseHome", kPauseHomePos, kPauseHomeSize, "ui/btn_home.png", std::move(onHome));
  pauseUi->node()->SetActive(false);
  return pauseUi;
}

eng::Button* MakeCardButton(eng::Engine& e, eng::Node* card, const std::string& name, eng::Vec2 pos,
                            const std::string& sprite, std::function<void()> onClick) {
  return MakeButton(e, card, name, pos, kCardButtonSize, sprite, std::move(onClick));
}

void BindFighterKeys(eng::Input& in, bool solo) {
  using Axis = eng::Input::AxisBinding;
  in.ResetBindings();
  if (solo) {
    in.BindAxis("Horizontal2", {Axis{"Left", "Right", 0, 0, "dpleft", "dpright"}, Axis{"A", "D", -1, 0, "", ""}});
    in.BindButton("Fire2", {{"Up", "W"}, 0, "a"});
    in.BindButton("Flash2", {{"Down", "S"}, 0, "b"});
    return;
  }
  BindFighterInputs(in);
}

}  // namespace arena
