#pragma once
// Headless solo arena for the computer fighter's tests: the fighter tests'
// engine and recorder, a human fighter (number 2) with its look-ahead zones
// and a computer fighter (number 0, tagged "Computer") playing it.
#include "fighter_fixture.h"
#include "fighters/ai_controller.h"
#include "fighters/player_predictable_zones.h"
#include "support/trace_lines.h"

class AiTestAccess {
 public:
  static int& MoveDir(AiController& a) { return a.moveDir; }
  static bool& GrabEnable(AiController& a) { return a.grabEnable; }
  static bool& FlashEnable(AiController& a) { return a.flashEnable; }
  static bool& Play(AiController& a) { return a.play; }
  static void StartDirection(AiController& a, int dir) { a.StartDirection(dir); }
  static eng::Node* String(AiController& a) { return a.GrabString; }
  static eng::Node* Pivot(AiController& a) { return a.pTransform; }
};
using AA = AiTestAccess;

class AiArena : public FighterEngineTest {
 protected:
  PlayerController* human = nullptr;
  AiController* com = nullptr;
  LookAheadZones zones;

  void SetUp() override {
    FighterEngineTest::SetUp();
    human = BuildFighterRig(e, "Player", 2, tuning, {});
    zones = BuildLookAheadZones(e, human->node(), tuning);
    AddPredictableZones(human, zones);
    FighterRig rig = BuildRobotRig(e, "Computer", 0, tuning);
    rig.pivot->SetTag("Computer");
    com = AddComputerFighter(rig, tuning, human);
    Frames(1);  // start-up
    // What the solo arena's name gives the human fighter at start.
    FA::Solo(*human) = true;
    FA::Com(*human) = com;
  }

  // Both fighters started and past their shields; the computer holds its fire
  // unless `firing`.
  void StartMatch(bool firing = false) {
    human->Initiate(SkinTemplate(SkinList::Basic));
    com->Initiate(SkinTemplate(SkinList::Basic));
    if (!firing) AA::Play(*com) = false;
    Seconds(tuning.InvincibleTime + 0.1f);
    ASSERT_EQ(human->PlayerState, ZorboState::Idle);
    ASSERT_EQ(com->PlayerState, ZorboState::Idle);
  }

  // Captured "ai" events.
  static std::vector<std::string> AiEvents(const std::string& kind) {
    std::vector<std::string> out;
    for (const std::string& l : eng::Trace::Captured())
      if (test_support::Field(l, "ev") == "ai" && test_support::Field(l, "kind") == kind) out.push_back(l);
    return out;
  }
};
