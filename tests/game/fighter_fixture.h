#pragma once
// Headless two-fighter arena for the fighter tests: an engine, the sound
// component, a stub arena controller that records the messages it gets, and
// two rigs as the arena scenes build them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/animation.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/physics/physics.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"
#include "fighters/ai_hooks.h"
#include "fighters/keyboard_input.h"
#include "fighters/messages.h"
#include "fighters/player_controller.h"
#include "profile/game_consts.h"
#include "scenes/templates.h"
#include "services/sound_manager.h"

// Reads and sets the controller's private state.
class FighterTestAccess {
 public:
  static int& MoveDir(PlayerController& p) { return p.moveDir; }
  static bool& GrabEnable(PlayerController& p) { return p.grabEnable; }
  static bool& FlashEnable(PlayerController& p) { return p.flashEnable; }
  static bool& Play(PlayerController& p) { return p.play; }
  static float TRotZ(PlayerController& p) { return p.tRotZ; }
  static plat::GuardedFloat& Blue(PlayerController& p) { return p.blueDuration; }
  static plat::GuardedFloat& Red(PlayerController& p) { return p.redDuration; }
  static plat::GuardedInt& Matrix(PlayerController& p) { return p.defensiveMatrix; }
  static bool& Solo(PlayerController& p) { return p.isSoloPlay; }
  static AiHooks*& Com(PlayerController& p) { return p.Com; }
  static int Left(PlayerController& p) { return p.leftBtnPointers; }
  static int Right(PlayerController& p) { return p.rightBtnPointers; }
  static eng::Animator* Anim(ZorboFighter& p) { return p.anim; }
  static eng::Node* String(PlayerController& p) { return p.GrabString; }
  static eng::Node* Hand(PlayerController& p) { return p.GrabHand; }
};
using FA = FighterTestAccess;

// What the arena controller was sent, with the physics step it came in.
struct FighterMsg {
  std::string name;
  eng::MsgArg arg;
  int64_t step;
  int64_t frame;
};

class FighterRecorder : public eng::Component {
 public:
  std::vector<FighterMsg> got;
  void Awake() override {
    for (eng::Message m : {msg::GetScore, msg::GetBuff, msg::GetGold, msg::GetMinion, msg::GetMinionByCom}) {
      std::string name = m.Name();
      OnMessage(m, [this, name](const eng::MsgArg& a) {
        got.push_back({name, a, engine().Steps(), engine().Frame()});
      });
    }
  }
  int Count(const std::string& name) const {
    int n = 0;
    for (auto& m : got) n += m.name == name;
    return n;
  }
};

// A computer fighter stand-in for solo play.
class FighterFakeCom : public eng::Component, public AiHooks {
 public:
  int grabs = 0;
  eng::Vec3 origin, direction;
  float blue = 0, red = 0;
  void OnPlayerGrab(eng::Vec3 o, eng::Vec3 d) override { ++grabs; origin = o; direction = d; }
  float BlueDuration() const override { return blue; }
  float RedDuration() const override { return red; }
};

struct FighterCoolUi {
  eng::Image* grabTimer;
  eng::Image* flashTimer;
  eng::Text* grabText;
  eng::Text* flashText;
};

// What the fighter tests read off a fighter and the captured trace.
struct FighterLooks {
  static eng::CircleCollider* Body(ZorboFighter* p) {
    return p->Zorboquix->Get<eng::CircleCollider>();
  }
  static eng::Node* Skin(ZorboFighter* p) { return p->Zorboquix->Child(2); }
  static bool AnimBool(ZorboFighter* p, const char* name) {
    eng::Animator* a = FighterTestAccess::Anim(*p);
    return a && a->GetBool(name);
  }
  static float Angle180(float deg) {  // wrapped to [-180, 180)
    float a = eng::WrapAngle360(deg);
    return a >= 180 ? a - 360 : a;
  }

  // Trace lines captured so far that contain every piece.
  static std::vector<std::string> Events(std::initializer_list<std::string> pieces) {
    std::vector<std::string> out;
    for (const std::string& l : eng::Trace::Captured()) {
      bool all = true;
      for (const std::string& p : pieces) all = all && l.find(p) != std::string::npos;
      if (all) out.push_back(l);
    }
    return out;
  }
  static int Sfx(const std::string& id) {
    return int(Events({"\"ev\":\"sfx\"", "\"id\":\"" + id + "\""}).size());
  }
  static void ClearTrace() { eng::Trace::Captured().clear(); }
  static int64_t StepOf(const std::string& line) {
    auto p = line.find("\"s\":");
    return std::stoll(line.substr(p + 4));
  }
  static int64_t FrameOf(const std::string& line) {
    auto p = line.find("\"f\":");
    return std::stoll(line.substr(p + 4));
  }

};

// An engine with the sound component and a recording arena controller,
// run frame by frame or physics step by physics step.
class FighterEngineTest : public ::testing::Test, protected FighterLooks {
 protected:
  eng::Engine e{eng::EngineOptions{true, 60, 7}};
  FighterRecorder* rec = nullptr;
  FighterTuning tuning;

  void SetUp() override {
    eng::SetLogQuiet(true);
    eng::Trace::Capture(true);
    eng::Trace::Captured().clear();
    BuildSoundManager(e);
    eng::Node* gc = e.CreateNode("GameController");
    gc->SetTag("GameController");
    rec = gc->Add<FighterRecorder>();
  }
  void TearDown() override {
    eng::Trace::Capture(false);
    eng::Trace::Captured().clear();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) e.RunFrame();
  }
  // Runs frames until exactly n more physics steps have run.
  void Steps(int n) {
    const int64_t target = e.Steps() + n;
    while (e.Steps() < target) e.RunFrame();
    ASSERT_EQ(e.Steps(), target);
  }
  // Runs frames until pred holds; fails after maxFrames.
  bool Until(const std::function<bool()>& pred, int maxFrames = 2000) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) return true;
      e.RunFrame();
    }
    return pred();
  }
  void Seconds(float s) { Frames(int(std::ceil(s * 60))); }
};

class FighterArena : public FighterEngineTest {
 protected:
  PlayerController* p1 = nullptr;
  PlayerController* p2 = nullptr;
  FighterCoolUi ui1{}, ui2{};

  void SetUp() override {
    FighterEngineTest::SetUp();
    eng::Engine::Hooks hooks;
    hooks.pollEvents = [this](eng::Engine& en) {
      for (auto& [key, down] : keys_) {
        if (down) en.input().KeyDown(key);
        else en.input().KeyUp(key);
      }
      keys_.clear();
    };
    e.SetHooks(hooks);
    BindFighterInputs(e.input());
    p1 = BuildFighterRig(e, "Player1", 1, tuning, MakeUi("P1", ui1));
    p2 = BuildFighterRig(e, "Player2", 2, tuning, MakeUi("P2", ui2));
    Frames(1);  // start-up
  }

  FighterUi MakeUi(const std::string& prefix, FighterCoolUi& out) {
    auto img = [&](const std::string& n) {
      eng::Node* node = e.CreateNode(prefix + n);
      return node->Add<eng::Image>([](eng::Image& i) { i.fillMethod = eng::Image::Fill::Radial; });
    };
    auto txt = [&](const std::string& n) {
      eng::Node* node = e.CreateNode(prefix + n);
      node->SetActive(false);
      return node->Add<eng::Text>();
    };
    out = {img("GrabCool"), img("FlashCool"), txt("GrabCoolText"), txt("FlashCoolText")};
    out.grabTimer->SetFill(0);
    out.flashTimer->SetFill(0);
    return {out.grabTimer, out.flashTimer, out.grabText, out.flashText};
  }

  // Key events reach the input at the start of the next frame, as from the window.
  void Key(const std::string& key, bool down) { keys_.push_back({key, down}); }
  std::vector<std::pair<std::string, bool>> keys_;

  // Initiates both and waits until both are Idle and their shields are over.
  void StartMatch(SkinList s1 = SkinList::Basic, SkinList s2 = SkinList::Basic) {
    p1->Initiate(SkinTemplate(s1));
    p2->Initiate(SkinTemplate(s2));
    Seconds(tuning.InvincibleTime + 0.1f);
    ASSERT_EQ(p1->PlayerState, ZorboState::Idle);
    ASSERT_EQ(p2->PlayerState, ZorboState::Idle);
  }

  // Holds the hook's target: places `target`'s holder d units along the
  // thrower's hook line, once the thrower's flight has begun (the robot has
  // turned to its aim then).
  void FireAndPlace(PlayerController* thrower, PlayerController* target, float d) {
    thrower->OnGrab();
    ASSERT_EQ(thrower->PlayerState, ZorboState::Grab);
    ASSERT_TRUE(Until([&] { return AnimBool(thrower, "Grab"); }, 5));
    eng::Vec2 up = thrower->Zorboquix->Up();
    eng::Vec3 from = thrower->Zorboquix->Position();
    target->Zorboquix->SetPosition({from.x - up.x * d, from.y - up.y * d, 0});
  }
};
