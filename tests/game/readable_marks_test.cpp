// What the player must be able to read on the real screens, drawn by our
// renderer on a software canvas: the cooldown numbers on their buttons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "match_test_util.h"
#include "present/canvas_fixture.h"
#include "scenes/scenes.h"
#include "support/press.h"

using match_test::MatchEnv;
using present_test::Rgb;
using present_test::SoftCanvas;

namespace {

double Luma(const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

struct Under {
  int digits = 0;     // white pixels: the number itself
  double mean = 255;  // the mean grey of everything else in the label's box
};

// The box of a widget's node, 110 x 56 pixels around its centre.
Under UnderTheDigits(SoftCanvas& c, eng::Node* label) {
  const eng::Vec2 at = eng::CanvasToPixels(label->WorldMatrix().Apply({0, 0}));
  Under u;
  double sum = 0;
  int n = 0;
  for (int y = int(at.y) - 28; y < int(at.y) + 28; ++y)
    for (int x = int(at.x) - 55; x < int(at.x) + 55; ++x) {
      const Rgb p = c.Pixel(x, y);
      if (p.r > 230 && p.g > 230 && p.b > 230) ++u.digits;
      if (const double l = Luma(p); l < 200) {
        sum += l;
        ++n;
      }
    }
  if (n) u.mean = sum / n;
  return u;
}

}  // namespace

// The white numbers once sat straight on the white hook and flash pictures.
TEST(ReadableMarks, CooldownNumbersSitOnADarkDisc) {
  struct Case {
    match_test::RealArena arena;
    std::vector<const char*> fire, labels;
  } cases[] = {
      {match_test::kSolo, {"Flash", "Grab"}, {"FlashCoolText", "GrabCoolText"}},
      {match_test::kDuel, {"P1Flash", "P2Grab"}, {"P1FlashCoolText", "P2GrabCoolText"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arena.scene);
    MatchEnv env;
    ASSERT_NO_FATAL_FAILURE(match_test::StartRealArena(env, c.arena));
    eng::Engine& e = env.e();
    env.Frames(90);  // the robots are ready
    for (const char* b : c.fire) ASSERT_TRUE(test_support::PressButton(e, 3, b)) << b;
    env.Frames(15);
    SoftCanvas canvas;
    ASSERT_TRUE(canvas.ok());
    canvas.r().DrawFrame(e);
    for (const char* name : c.labels) {
      SCOPED_TRACE(name);
      eng::Node* label = nullptr;
      for (const auto& n : e.Nodes())
        if (n->Name() == name) label = n.get();
      ASSERT_NE(label, nullptr);
      ASSERT_TRUE(label->ActiveInHierarchy());
      const Under u = UnderTheDigits(canvas, label);
      EXPECT_GT(u.digits, 40) << "the number shows";
      EXPECT_LT(u.mean, 80) << "on something dark";
    }
  }
}
