// A running match pauses when the player looks away (the window loses the
// focus it had, is minimised or hidden, the app goes to the background) and
// stays paused when the player comes back, in both arenas. The events go
// through SDL's own event queue into the window's input, as in the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/input/input.h"
#include "engine/input/input_sdl.h"
#include "match_pva_fixture.h"
#include "match_pvp_fixture.h"

namespace {

SDL_Event WindowEvent(SDL_WindowEventID id) {
  SDL_Event ev{};
  ev.type = SDL_WINDOWEVENT;
  ev.window.event = Uint8(id);
  return ev;
}

SDL_Event AppEvent(SDL_EventType type) {
  SDL_Event ev{};
  ev.type = type;
  return ev;
}

// SDL's event queue, emptied into one SdlInput among each frame's events.
class EventQueue {
 public:
  explicit EventQueue(match_test::MatchEnv& env) : env_(env) {
    up_ = SDL_InitSubSystem(SDL_INIT_EVENTS) == 0;
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    env_.duringEvents = [this](eng::Engine& e) {
      SDL_Event ev;
      while (SDL_PollEvent(&ev)) input_.Handle(ev, e, box_, 540, 960);
    };
  }
  ~EventQueue() {
    env_.duringEvents = nullptr;
    if (up_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
  }
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;
  bool Up() const { return up_; }
  void Push(std::vector<SDL_Event> events) {
    for (SDL_Event& ev : events) SDL_PushEvent(&ev);
  }

 private:
  match_test::MatchEnv& env_;
  eng::SdlInput input_;
  eng::Letterbox box_ = eng::Letterbox::Fit(540, 960);
  bool up_ = false;
};

struct Case {
  const char* what;
  std::vector<SDL_Event> away, back;
  bool pauses;       // the match pauses
  bool soundWaits;   // music and voices hold while away
};

std::vector<Case> Cases() {
  return {
      {"focus lost after it was gained",
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
       {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)}, true, false},
      {"focus lost that the window never had", {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)}, {}, false, false},
      {"minimised", {WindowEvent(SDL_WINDOWEVENT_MINIMIZED)}, {WindowEvent(SDL_WINDOWEVENT_RESTORED)}, true, true},
      {"hidden", {WindowEvent(SDL_WINDOWEVENT_HIDDEN)}, {WindowEvent(SDL_WINDOWEVENT_SHOWN)}, true, true},
      {"the app goes to the background",
       {AppEvent(SDL_APP_WILLENTERBACKGROUND), AppEvent(SDL_APP_DIDENTERBACKGROUND)},
       {AppEvent(SDL_APP_WILLENTERFOREGROUND), AppEvent(SDL_APP_DIDENTERFOREGROUND)}, true, true},
  };
}

// The match has run a while; the player looks away, comes back a second
// later, and finally resumes.
template <class Fixture, class Match>
void LookAwayAndBack(Fixture& f, Match* c, EventQueue& q, const Case& k) {
  SCOPED_TRACE(k.what);
  eng::Engine& e = f.env.e();
  f.env.Frames(30);
  ASSERT_TRUE(c->Playing());
  ASSERT_FALSE(Fixture::Shown(c->PauseUI));

  q.Push(k.away);
  f.env.Frames(1);
  EXPECT_EQ(Fixture::Shown(c->PauseUI), k.pauses);
  EXPECT_EQ(e.TimeScale(), k.pauses ? 0.0 : 1.0);
  EXPECT_EQ(eng::audio::InBackground(), k.soundWaits);

  float left = c->TimeLeft();
  f.env.Frames(60);
  q.Push(k.back);
  f.env.Frames(60);
  EXPECT_FALSE(eng::audio::InBackground());
  EXPECT_EQ(Fixture::Shown(c->PauseUI), k.pauses) << "coming back does not resume";
  if (!k.pauses) return;
  EXPECT_FLOAT_EQ(c->TimeLeft(), left);

  c->OnResume();
  f.env.Frames(30);
  EXPECT_FALSE(Fixture::Shown(c->PauseUI));
  EXPECT_EQ(e.TimeScale(), 1.0);
  EXPECT_LT(c->TimeLeft(), left);
}

}  // namespace

TEST(MatchLookAway, TwoPlayerMatch) {
  for (const Case& k : Cases()) {
    pvp_test::PvpFixture f;
    EventQueue q(f.env);
    ASSERT_TRUE(q.Up()) << SDL_GetError();
    f.env.Frames(1);
    f.StartMatch();
    LookAwayAndBack(f, f.c, q, k);
  }
}

TEST(MatchLookAway, SinglePlayerMatch) {
  for (const Case& k : Cases()) {
    pva_test::PvaFixture f;
    EventQueue q(f.env);
    ASSERT_TRUE(q.Up()) << SDL_GetError();
    f.Start();
    LookAwayAndBack(f, f.c, q, k);
  }
}

TEST(MatchLookAway, BeforeTheMatchNothingPauses) {
  pva_test::PvaFixture f;
  EventQueue q(f.env);
  ASSERT_TRUE(q.Up()) << SDL_GetError();
  f.env.Frames(1);
  q.Push({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  f.env.Frames(1);
  EXPECT_FALSE(f.Shown(f.c->PauseUI));
  EXPECT_TRUE(f.Shown(f.c->ReadyUI));
  f.c->SelectSkin();
  f.env.Frames(30);
  EXPECT_FALSE(f.Shown(f.c->PauseUI)) << "a look-away before the start is not carried into the match";
  EXPECT_EQ(f.env.e().TimeScale(), 1.0);
}
