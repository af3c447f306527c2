// Animation parameters, states and clips on scaled and unscaled time.
#include <gtest/gtest.h>

#include "engine/core/animation.h"
#include "engine/core/engine.h"
#include "engine/engine_test_util.h"

using enginetest::RunFrames;

namespace {

TEST(EngineAnimation, AnimatorHoldsBoolsAndTimesItsState) {
  eng::Engine e;
  auto* a = e.CreateNode("skin")->Add<eng::Animator>();
  EXPECT_FALSE(a->GetBool("Respawn"));
  a->SetBool("Respawn", true);
  EXPECT_TRUE(a->GetBool("Respawn"));
  a->Play("DrawResultCardDown");
  RunFrames(e, 30);
  EXPECT_EQ(a->State(), "DrawResultCardDown");
  EXPECT_NEAR(a->StateTime(), 0.5, 1e-9);
  e.SetTimeScale(0);
  RunFrames(e, 30);
  EXPECT_NEAR(a->StateTime(), 0.5, 1e-9);
  a->useUnscaledTime = true;  // a result card plays while the game is frozen
  RunFrames(e, 30);
  EXPECT_NEAR(a->StateTime(), 1.0, 1e-9);
}

TEST(EngineAnimation, ClipsPlayForTheirLengthAndLoop) {
  eng::Engine e;
  auto* c = e.CreateNode("fx")->Add<eng::ClipAnimation>([](eng::ClipAnimation& ca) {
    ca.clips = {{"Pop", 0.5f, false, false}, {"Spin", 1.0f, true, true}};
  });
  EXPECT_TRUE(c->IsPlaying());  // autoPlay starts in Awake
  EXPECT_EQ(c->Current(), "Spin");
  RunFrames(e, 90);
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_NEAR(c->ClipTime(), 0.5f, 1e-4);
  EXPECT_FALSE(c->Play("Nope"));
  ASSERT_TRUE(c->Play("Pop"));
  RunFrames(e, 29);
  EXPECT_TRUE(c->IsPlaying());
  EXPECT_GT(c->Progress(), 0.9f);
  e.RunFrame();
  EXPECT_FALSE(c->IsPlaying());  // a clip that does not loop stops at its end
  EXPECT_FLOAT_EQ(c->Progress(), 1.0f);
  c->Play("Pop");
  c->Stop();
  EXPECT_FALSE(c->IsPlaying());
}

}  // namespace
