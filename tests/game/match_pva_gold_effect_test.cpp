// The floating gold gain: its slots right to left, the jump and the drift,
// exactly 20 physics steps of life, the sparkle left behind, the word by language.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "match_test_util.h"
#include "scenes/templates.h"
#include "screens/gold_text_effect.h"

using match_test::EventFields;
using match_test::MatchEnv;

namespace {

// Checks the gold gain in two setups. The bare effect has made-up picture names, so a test can
// read what each slot and the word show from their sprite paths. The template instance serves for
// the motion, the sparkle and the end of life. Each case builds its own fixture, calls
// ShowGoldEffect and then runs frames through the match environment where time matters.
struct EffectFixture {
  MatchEnv env;
  explicit EffectFixture(const std::string& lang = "English") : env(lang) {}
  // A bare effect with `slots` slots and the usual pictures.
  GoldTextEffect* Bare(int slots) {
    eng::Engine& e = env.e();
    eng::Node* root = e.CreateNode("Effect");
    std::vector<eng::SpriteRenderer*> rs;
    for (int k = 0; k < slots; ++k) rs.push_back(e.CreateNode("S" + std::to_string(k), root)->Add<eng::SpriteRenderer>());
    auto* word = e.CreateNode("Word", root)->Add<eng::SpriteRenderer>();
    return root->Add<GoldTextEffect>([&](GoldTextEffect& g) {
      for (int i = 0; i < 10; ++i) g.Number[size_t(i)] = {"d" + std::to_string(i)};
      g.plus = {"plus"};
      g.Numbers = rs;
      g.GoldText = word;
      // The Korean picture comes first and the English one second; the language test relies on
      // this order.
      g.GoldTextImg = {eng::Sprite{"word_kr"}, eng::Sprite{"word_en"}};
    });
  }
  eng::Node* FromTemplate(eng::Vec3 at) {
    eng::Node* n = env.e().Instantiate(GoldEffectTemplate(), at, 0);
    return n;
  }
};

// Reads the slots in the order of Numbers, whose first entry is the rightmost slot: a gain of 20
// begins with d0, then d2, then the plus.
std::vector<std::string> Slots(const GoldTextEffect& g) {
  std::vector<std::string> out;
  for (auto* s : g.Numbers) out.push_back(s->sprite.path);
  return out;
}

}  // namespace

TEST(GoldTextEffect, SlotsFromRightToLeft) {
  struct Case { int gold, slots; std::vector<std::string> shown; };
  // Zero still shows one digit. With four slots 1234 leaves no room for the plus, and 98765 loses
  // its leading 9 because the slots fill from the lowest digit up.
  for (const Case& tc : {Case{20, 4, {"d0", "d2", "plus", ""}}, Case{0, 3, {"d0", "plus", ""}},
                         Case{1234, 4, {"d4", "d3", "d2", "d1"}}, Case{98765, 4, {"d5", "d6", "d7", "d8"}},
                         Case{305, 5, {"d5", "d0", "d3", "plus", ""}}}) {
    SCOPED_TRACE(tc.gold);
    EffectFixture f;
    GoldTextEffect* g = f.Bare(tc.slots);
    g->ShowGoldEffect(tc.gold);
    EXPECT_EQ(Slots(*g), tc.shown);
  }
}

TEST(GoldTextEffect, JumpsDriftsTwentyStepsThenGoes) {
  EffectFixture f;
  eng::Node* n = f.FromTemplate({1, 2, 0});
  auto* g = n->Get<GoldTextEffect>();
  ASSERT_NE(g, nullptr);
  // Taken before the effect starts, so the life counted below covers all its steps.
  const int64_t steps = f.env.e().Steps();
  g->ShowGoldEffect(30);
  // The first pass: the jump and the first 0.01.
  EXPECT_NEAR(n->Position().y, 2 + 0.5f + 0.01f, 1e-5);
  EXPECT_EQ(EventFields("gold", "amount"), std::vector<std::string>{"30"});
  // The event reports the start point, not the place after the jump: y is 2 while the node is
  // already at 2.51.
  EXPECT_EQ(EventFields("gold", "x"), std::vector<std::string>{"1"});
  EXPECT_EQ(EventFields("gold", "y"), std::vector<std::string>{"2"});
  // The sparkle stays at the start point.
  eng::Node* sparkle = f.env.e().FindByName("GoldSparkle");
  ASSERT_NE(sparkle, nullptr);
  EXPECT_FLOAT_EQ(sparkle->Position().y, 2);
  // Paused, it stands still.
  f.env.e().SetTimeScale(0);
  // 30 frames are more than the 20 steps of life, so an effect that aged while paused would be
  // gone here.
  f.env.Frames(30);
  EXPECT_TRUE(f.env.e().IsAlive(n));
  EXPECT_NEAR(n->Position().y, 2.51f, 1e-5);
  f.env.e().SetTimeScale(1);
  // The node may be gone after any frame, so it is checked for life before its position is read.
  // The limit of 100 steps ends the loop if the effect never goes.
  while (f.env.e().IsAlive(n) && f.env.e().Steps() - steps < 100) {
    if (f.env.e().Steps() - steps == 19) {
      // The first pass gave 0.01 and 19 steps gave 0.19 more, 0.2 of drift on top of the jump.
      EXPECT_NEAR(n->Position().y, 2 + 0.5f + 0.2f, 1e-4);
    }
    f.env.Frames(1);
  }
  EXPECT_EQ(f.env.e().Steps() - steps, 20);
  EXPECT_FALSE(f.env.e().IsAlive(n));
}

TEST(GoldTextEffect, WordPictureByLanguage) {
  for (const char* lang : {"Korean", "English"}) {
    SCOPED_TRACE(lang);
    EffectFixture f(lang);
    GoldTextEffect* g = f.Bare(3);
    const eng::Vec3 before = g->GoldText->node()->LocalPosition();
    g->ShowGoldEffect(10);
    f.env.Frames(1);
    const bool korean = std::string(lang) == "Korean";
    EXPECT_EQ(g->GoldText->sprite.path, korean ? "word_kr" : "word_en");
    const eng::Vec3 p = g->GoldText->node()->LocalPosition();
    // Korean keeps the word at the x it was built with; English moves it to 0.48.
    EXPECT_FLOAT_EQ(p.x, korean ? before.x : 0.48f);
    EXPECT_FLOAT_EQ(p.y, 0);
  }
}
