// Messages by name, scenes and persistent nodes.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/engine_test_util.h"

using enginetest::CaptureTrace;
using enginetest::Probe;
using enginetest::RunFrames;

namespace {

constexpr eng::Message kGetScore{"GetScore"};
constexpr eng::Message kNobody{"Nobody"};

// Logs the GetScore messages its node receives, as who:argument. The tests set log and who in the
// callback given to Add, and log must point at a live vector by the time a message arrives,
// because the handler writes through it without a check.
struct Receiver : eng::Component {
  std::vector<std::string>* log = nullptr;
  std::string who;
  void Awake() override {
    // The handler captures this, not copies of the fields, so log and who are read at delivery.
    OnMessage(kGetScore, [this](const eng::MsgArg& a) {
      log->push_back(who + ":" + eng::MsgArgToString(a));
    });
  }
};

TEST(EngineMessages, SendRunsEveryHandlerOfTheNodeInOrder) {
  CaptureTrace trace;
  eng::Engine e;
  std::vector<std::string> log;
  eng::Node* gc = e.CreateNode("GameController");
  gc->Add<Receiver>([&](Receiver& r) { r.log = &log; r.who = "a"; });
  // The Probe sits between the receivers, so delivery has to go past it and still keep the order
  // in which the receivers were added.
  gc->Add<Probe>();
  gc->Add<Receiver>([&](Receiver& r) { r.log = &log; r.who = "b"; });
  EXPECT_TRUE(e.Send(gc, kGetScore, 2));
  EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2"}));
  auto msgs = trace.With("\"msg\"");
  // Two handlers ran, yet the trace holds one line: it records the send, not the handler calls.
  ASSERT_EQ(msgs.size(), 1u);
  // The integer 2 is traced as the text "2", in the form MsgArgToString gives it.
  EXPECT_NE(msgs[0].find("\"name\":\"GetScore\",\"to\":\"GameController\",\"arg\":\"2\""),
            std::string::npos)
      << msgs[0];
}

TEST(EngineMessages, NoReceiverWarnsAndDestroyedNodesGetNothing) {
  CaptureTrace trace;
  eng::Engine e;
  eng::Node* n = e.CreateNode("lonely");
  EXPECT_FALSE(e.Send(n, kNobody));
  EXPECT_EQ(trace.With("warning").size(), 1u);
  std::vector<std::string> log;
  eng::Node* r = e.CreateNode("r");
  r->Add<Receiver>([&](Receiver& x) { x.log = &log; x.who = "r"; });
  e.Destroy(r);
  // No frame has run since Destroy, so the refusal comes from the destroyed mark and does not wait
  // for the end-of-frame removal.
  EXPECT_FALSE(e.Send(r, kGetScore, 1));
  EXPECT_FALSE(e.Send(nullptr, kGetScore, 1));
  EXPECT_TRUE(log.empty());
}

TEST(EngineMessages, SendUpwardReachesTheNodeAndEachAncestor) {
  CaptureTrace trace;
  eng::Engine e;
  std::vector<std::string> log;
  eng::Node* top = e.CreateNode("Top");
  // Mid has no receiver, so the message from Hand must pass through a silent node to reach Top.
  eng::Node* mid = e.CreateNode("Mid", top);
  eng::Node* hand = e.CreateNode("Hand", mid);
  top->Add<Receiver>([&](Receiver& r) { r.log = &log; r.who = "top"; });
  hand->Add<Receiver>([&](Receiver& r) { r.log = &log; r.who = "hand"; });
  EXPECT_TRUE(e.SendUpward(hand, kGetScore, std::string("x")));
  EXPECT_EQ(log, (std::vector<std::string>{"hand:x", "top:x"}));
  log.clear();
  // Mid handles nothing itself, but the call still returns true because Top does. Hand lies below
  // the start and gets nothing.
  EXPECT_TRUE(e.SendUpward(mid, kGetScore, 1.5f));
  EXPECT_EQ(log, (std::vector<std::string>{"top:1.5"}));
  auto msgs = trace.With("\"msg\"");
  // One line per SendUpward call, though the first call reached two nodes. The second line names
  // Top, where a handler was found, and not Mid, where the call began.
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_NE(msgs[1].find("\"to\":\"Top\""), std::string::npos) << msgs[1];
}

TEST(EngineMessages, ArgumentsPrint) {
  eng::Engine e;
  eng::Node* n = e.CreateNode("Red");
  EXPECT_EQ(eng::MsgArgToString({}), "");
  EXPECT_EQ(eng::MsgArgToString(7), "7");
  EXPECT_EQ(eng::MsgArgToString(0.25f), "0.25");
  EXPECT_EQ(eng::MsgArgToString(std::string("Blue")), "Blue");
  EXPECT_EQ(eng::MsgArgToString(n), "Red");
  EXPECT_EQ(eng::MsgArgToString(eng::ValueAt{20, {1, 2, 0}}), "20@(1,2,0)");
}

struct Keeper : eng::Component {
  int loads = 0;
};

TEST(EngineScenes, ReloadDestroysSceneNodesAndKeepsPersistentOnes) {
  CaptureTrace trace;
  // The builder is registered on the class before any engine exists. A static counter can be used
  // in the lambda without a capture that would dangle once the test returns; the reset keeps a
  // repeated run in one process correct.
  static int builds = 0;
  builds = 0;
  eng::Engine::RegisterScene("EngineTestArena", [](eng::Engine& e) {
    ++builds;
    eng::Node* a = e.CreateNode("ArenaThing");
    e.CreateNode("ArenaChild", a);
    // On the second build the kept Keeper is found and this block is skipped, so the reload does
    // not make a duplicate.
    if (!e.FindComponent<Keeper>()) {
      eng::Node* k = e.CreateNode("Keeper", a);
      k->Add<Keeper>();
      e.KeepAcrossScenes(k);
    }
  });
  eng::Engine e;
  ASSERT_TRUE(e.LoadSceneNow("EngineTestArena"));
  EXPECT_EQ(e.ActiveSceneName(), "EngineTestArena");
  eng::Node* keeper = e.FindByName("Keeper");
  ASSERT_NE(keeper, nullptr);
  EXPECT_EQ(keeper->Parent(), nullptr);  // moved to the root
  eng::Node* first = e.FindByName("ArenaThing");
  int ticks = 0;
  Probe* p = first->Add<Probe>();
  auto r = [](int* k) -> eng::Routine {
    for (;;) {
      co_await eng::NextFrame();
      ++*k;
    }
  };
  p->StartRoutine(r(&ticks));
  RunFrames(e, 2);
  ASSERT_TRUE(e.LoadScene("EngineTestArena"));
  EXPECT_EQ(e.FindByName("ArenaThing"), first);  // deferred to the end of the frame
  e.RunFrame();
  // Read after the frame that carried out the load, because the routine may still tick in that
  // frame before its node goes.
  int ticksAtLoad = ticks;
  EXPECT_EQ(builds, 2);
  EXPECT_EQ(e.Nodes().size(), 3u);  // the kept Keeper and the new ArenaThing and ArenaChild
  EXPECT_TRUE(e.IsAlive(keeper));
  EXPECT_NE(e.FindByName("ArenaThing"), nullptr);
  RunFrames(e, 3);
  EXPECT_EQ(ticks, ticksAtLoad);
  ASSERT_EQ(trace.With("\"scene\"").size(), 2u);
  EXPECT_NE(trace.With("\"scene\"")[0].find("\"name\":\"EngineTestArena\""), std::string::npos);
}

TEST(EngineScenes, UnknownSceneIsRefused) {
  CaptureTrace trace;
  eng::Engine e;
  EXPECT_FALSE(e.LoadScene("NoSuchScene"));
  EXPECT_FALSE(e.LoadSceneNow("NoSuchScene"));
  EXPECT_FALSE(eng::Engine::HasScene("NoSuchScene"));
  EXPECT_EQ(trace.With("warning").size(), 2u);
  // Running a frame shows that the refused LoadScene left no request behind for the end of the
  // frame.
  e.RunFrame();
  EXPECT_EQ(e.ActiveSceneName(), "");
}

}  // namespace
