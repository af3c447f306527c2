#pragma once
// Headless matches of a reference human against the computer fighter, for
// the AI benchmark and the balance report. The arena is the single-player
// scene "PlayerVsComputer" once it carries a computer fighter; until then a
// bare arena of the same rigs is registered under that name, so the human
// fighter plays it as solo play.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "fighters/ai_controller.h"
#include "fighters/messages.h"
#include "fighters/player_controller.h"
#include "matches/pva_game_controller.h"
#include "profile/game_consts.h"
#include "scenes/scenes.h"
#include "scenes/templates.h"
#include "services/services.h"
#include "trace_lines.h"

namespace solo_match {

// Walks at random and fires when its aim is within a few degrees of the
// computer's robot as it saw it a human reaction time ago (150 to 250 ms, drawn
// afresh after each throw). The swing's own rhythm it follows without delay,
// as a player who has watched it for a while does.
class ReferenceHuman {
 public:
  static constexpr float kAimWindow = 3.0f;                    // degrees
  static constexpr double kReactMin = 0.15, kReactMax = 0.25;  // seconds
  static constexpr double kWalkMin = 0.4, kWalkMax = 2.0;      // seconds per walking choice

  ReferenceHuman(PlayerController* me, AiController* com, uint64_t seed) : me_(me), com_(com), rng_(seed) {
    react_ = Draw(kReactMin, kReactMax);
  }

  // Once per frame, before the frame runs (where a finger would act).
  void Act(double now) {
    if (!me_ || !com_ || !com_->Zorboquix || !me_->GrabPointer) return;
    if (now >= nextWalk_) {
      static const char* kDirs[] = {"", "left", "right"};
      me_->ButtonExit(held_);
      held_ = kDirs[std::uniform_int_distribution<int>(0, 2)(rng_)];
      me_->ButtonEnter(held_);
      nextWalk_ = now + Draw(kWalkMin, kWalkMax);
    }
    seen_.push_back({now, com_->Zorboquix->Position().xy()});
    while (seen_.size() > 2 && seen_[1].time <= now - kReactMax) seen_.erase(seen_.begin());
    eng::Vec2 target = seen_.front().pos;
    for (const Sight& s : seen_)
      if (s.time <= now - react_) target = s.pos;
    if (AimError(target) <= kAimWindow && me_->PlayerState == ZorboState::Idle) {
      me_->OnGrab();
      if (me_->PlayerState == ZorboState::Grab) react_ = Draw(kReactMin, kReactMax);
    }
  }

 private:
  struct Sight {
    double time;
    eng::Vec2 pos;
  };
  double Draw(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng_); }
  // Degrees between the aim and the line to `target`.
  float AimError(eng::Vec2 target) const {
    const eng::Vec2 up = me_->GrabPointer->Up();
    const eng::Vec2 to = (target - me_->Zorboquix->Position().xy()).Normalized();
    const float c = std::clamp(-up.x * to.x - up.y * to.y, -1.0f, 1.0f);
    return eng::RadToDeg(std::acos(c));
  }
  PlayerController* me_;
  AiController* com_;
  std::mt19937_64 rng_;
  std::string held_;
  double nextWalk_ = 0, react_ = 0.2;
  std::vector<Sight> seen_;
};

// Takes the arena's messages where no match controller is.
class QuietController : public eng::Component {
 public:
  void Awake() override {
    for (eng::Message m : {msg::GetScore, msg::GetBuff, msg::GetGold, msg::GetMinion, msg::GetMinionByCom})
      OnMessage(m, [](const eng::MsgArg&) {});
  }
};

inline void BuildBareArena(eng::Engine& e) {
  EnsureServices(e);
  eng::Node* gc = e.CreateNode("GameController");
  gc->SetTag("GameController");
  gc->Add<QuietController>();
  FighterTuning tuning;
  PlayerController* human = BuildFighterRig(e, "Player", 2, tuning, {});
  AddPredictableZones(human, BuildLookAheadZones(e, human->node(), tuning));
  FighterRig rig = BuildRobotRig(e, "Computer", 0, tuning);
  rig.pivot->SetTag("Computer");
  AddComputerFighter(rig, tuning, human);
}

struct Arena {
  std::unique_ptr<eng::Engine> engine;
  PlayerController* human = nullptr;
  AiController* com = nullptr;
  PVAGameController* ctrl = nullptr;  // empty in the bare arena
  bool realScene = false;
};

// The one place that makes the arena: the real scene when it has a computer
// fighter, else the bare one. The match is started and lasts beyond `seconds`.
inline Arena BuildArena(uint64_t seed, double seconds) {
  Arena a;
  RegisterGameScenes();
  a.engine = std::make_unique<eng::Engine>(eng::EngineOptions{true, 60, seed});
  a.engine->LoadSceneNow("PlayerVsComputer");
  a.com = a.engine->FindComponent<AiController>();
  if (!a.com) {
    a.engine.reset();
    eng::Engine::RegisterScene("PlayerVsComputer", BuildBareArena);
    a.engine = std::make_unique<eng::Engine>(eng::EngineOptions{true, 60, seed});
    a.engine->LoadSceneNow("PlayerVsComputer");
    a.com = a.engine->FindComponent<AiController>();
    RegisterGameScenes();  // the real scenes again for whoever loads one next
  } else {
    a.realScene = true;
  }
  a.ctrl = a.engine->FindComponent<PVAGameController>();
  for (const auto& n : a.engine->Nodes())
    if (auto* p = n->Get<PlayerController>()) a.human = p;
  // The clock is set when the controller starts; the catches lengthen it.
  if (a.ctrl) a.ctrl->PVAGameTime = float(seconds) + 60;
  a.engine->RunFrame();  // start-up
  if (a.ctrl) {
    a.ctrl->SelectSkin();
  } else {
    a.human->Initiate(SkinTemplate(SkinList::Basic));
    a.com->Initiate(SkinTemplate(SkinList(a.engine->RandomRange(0, int(GameConsts::Skins.size())))));
  }
  return a;
}

// What one match showed, counted from its trace.
struct Counts {
  double seconds = 0;
  int comCatches = 0, humanCatches = 0, comFires = 0, dodges = 0, flashes = 0;
  void Add(const Counts& o) {
    seconds += o.seconds;
    comCatches += o.comCatches;
    humanCatches += o.humanCatches;
    comFires += o.comFires;
    dodges += o.dodges;
    flashes += o.flashes;
  }
};

// Reads the captured trace: a catch is the caught fighter's death; a fire is
// a passed aim or flash-zone roll; a dodge a passed dodge roll; a flash is
// the flash sound, which only the computer makes (the reference human never
// flashes).
inline Counts CountTrace(const std::vector<std::string>& lines, const std::string& human,
                         const std::string& com) {
  using test_support::Field;
  Counts c;
  for (const std::string& l : lines) {
    const std::string ev = Field(l, "ev");
    if (ev == "state" && Field(l, "state") == "Dead") {
      if (Field(l, "obj") == com) ++c.humanCatches;
      if (Field(l, "obj") == human) ++c.comCatches;
    } else if (ev == "ai" && Field(l, "pass") == "true") {
      const std::string k = Field(l, "kind");
      if (k == "aim" || k == "flashzone") ++c.comFires;
      if (k == "dodge") ++c.dodges;
    } else if (ev == "sfx" && Field(l, "id") == "Flash") {
      ++c.flashes;
    }
  }
  return c;
}

// One match of `seconds` of game time; `count` captures and reads the trace.
inline Counts PlayMatch(uint64_t seed, double seconds, bool count = true) {
  if (count) {
    eng::Trace::Capture(true);
    eng::Trace::Captured().clear();
  }
  Arena a = BuildArena(seed, seconds);
  ReferenceHuman human(a.human, a.com, seed * 7919 + 1);
  eng::Engine& e = *a.engine;
  e.SetHooks({[&](eng::Engine& en) { human.Act(en.time().time); }, {}});
  const double start = e.time().time;
  // Bounded: a match whose clock stood still would otherwise never end.
  for (int64_t f = 0; f < int64_t(seconds * 120) && e.time().time - start < seconds; ++f) e.RunFrame();
  Counts c;
  if (count) {
    c = CountTrace(eng::Trace::Captured(), a.human->node()->Name(), a.com->node()->Name());
    eng::Trace::Captured().clear();
    eng::Trace::Capture(false);
  }
  c.seconds = e.time().time - start;
  return c;
}

}  // namespace solo_match
