#include "app/online_run.h"

#include <chrono>
#include <iostream>
#include <optional>

#include "engine/core/engine.h"
#include "engine/core/main_loop.h"
#include "engine/core/state_hash.h"
#include "engine/core/trace.h"
#include "engine/window.h"
#include "fighters/player_controller.h"
#include "matches/pvp_game_controller.h"
#include "net/lockstep.h"
#include "profile/game_manager.h"

#include "net/online_link.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTick = std::chrono::microseconds(16667);  // one game frame of real time
constexpr double kNoMatchSeconds = 60;       // no shared match by then: give up
constexpr double kPartnerSilentSeconds = 10;  // a partner this quiet has gone
constexpr double kWaitingMarkSeconds = 0.5;   // a stall this long shows "waiting"
constexpr int kProbes = 5;

int Fail(int code, const std::string& msg) {
  std::cerr << "zorbo: " << msg << "\n";
  return code;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// The device's own buttons, as the script presses them.
struct LocalPad {
  bool left = false, right = false, grab = false, flash = false;
  bool leftTap = false, rightTap = false;
  uint8_t Take() {
    uint8_t b = 0;
    if (left || leftTap) b |= online::kLeft;
    if (right || rightTap) b |= online::kRight;
    if (grab) b |= online::kGrab;
    if (flash) b |= online::kFlash;
    grab = flash = leftTap = rightTap = false;
    return b;
  }
};

bool CheckScript(const InputScript& s, std::string* error) {
  for (const ScriptCommand& c : s.commands) {
    using K = ScriptCommand::Kind;
    if (c.kind == K::Quit) continue;
    bool button = c.kind == K::Down || c.kind == K::Up || c.kind == K::Click;
    if (!button || (c.arg != "Left" && c.arg != "Right" && c.arg != "Grab" && c.arg != "Flash"))
      return *error = s.file + ":" + std::to_string(c.line) +
                      ": an online run's script presses Left, Right, Grab and Flash only",
             false;
  }
  return true;
}

// A fighter follows one frame of its device's input: the walk buttons are
// held or not, the hook and flash fire on a press.
void ApplyInput(PlayerController* pc, uint8_t bits, uint8_t* held) {
  if (!pc) return;
  for (auto [bit, name] : {std::pair{online::kLeft, "left"}, std::pair{online::kRight, "right"}}) {
    bool now = bits & bit, was = *held & bit;
    if (now && !was) pc->ButtonEnter(name);
    if (!now && was) pc->ButtonExit(name);
  }
  *held = bits & (online::kLeft | online::kRight);
  if (bits & online::kGrab) pc->OnGrab();
  if (bits & online::kFlash) pc->OnFlash();
}

void TraceOnline(const std::string& kind, eng::TraceFields more = {}) {
  eng::TraceFields f{{"kind", kind}};
  f.insert(f.end(), more.begin(), more.end());
  eng::Trace::Event("online", f);
}

}  // namespace

int RunOnlineMatch(const RunOptions& opts, eng::Engine& engine, eng::Window* window, const InputScript& script,
                   const std::function<bool()>& stopped) {
  std::string err;
  if (!eng::CanWaitInLoop()) return Fail(2, "this build plays online from the page, not from the command line");
  if (!CheckScript(script, &err)) return Fail(2, err);

  const bool host = opts.onlineHost;
  enum class Phase { Lobby, Playing, Over } phase = Phase::Lobby;
  std::optional<std::string> linkEnd;
  bool partnerLeft = false, malformed = false;
  std::string malformedWhy;
  bool paired = false, gotReady = false, sentReady = false;
  online::ReadyMsg theirs;
  int probesBack = 0;
  double worstRoundTripMs = 0;
  std::vector<Clock::time_point> probeSent(kProbes);
  const int mySkin = int(GameManager::Instance().PlayerSkin());
  std::optional<online::Lockstep> ls;
  std::deque<online::GameMsg> early;  // inputs that came before our first frame
  Clock::time_point heard = Clock::now();

  std::unique_ptr<online::OnlineLink> link;
  auto bad = [&](const std::string& why) {
    if (!malformed) malformedWhy = why;
    malformed = true;
  };
  online::OnlineLink::Events ev;
  ev.onRoom = [&](const std::string& code) { std::cout << "room " << code << std::endl; };
  ev.onPaired = [&](bool) {
    paired = true;
    heard = Clock::now();
    if (host) {
      probeSent[0] = Clock::now();
      link->SendGame(online::EncodeProbe(0, false));
    } else {
      link->SendGame(online::EncodeReady({mySkin, 0, 0}));
      sentReady = true;
    }
  };
  ev.onGame = [&](std::string_view data) {
    heard = Clock::now();
    auto m = online::DecodeGameMsg(data);
    if (!m) return bad("the other device sent a message this game does not understand");
    switch (m->kind) {
      case online::MsgKind::Probe:
        link->SendGame(online::EncodeProbe(m->token, true));
        return;
      case online::MsgKind::ProbeEcho: {
        if (ls && !ls->Receive(*m, &err)) return bad("the other device broke the lockstep: " + err);
        if (ls) return;  // the match's own probes: the lockstep's
        if (!host || m->token != uint32_t(probesBack) || probesBack >= kProbes)
          return bad("the other device echoed a probe it was not sent");
        double ms = Seconds(Clock::now() - probeSent[size_t(probesBack)]) * 1000;
        worstRoundTripMs = std::max(worstRoundTripMs, ms);
        if (++probesBack < kProbes) {
          probeSent[size_t(probesBack)] = Clock::now();
          link->SendGame(online::EncodeProbe(uint32_t(probesBack), false));
        }
        return;
      }
      case online::MsgKind::Ready:
        if (gotReady || phase != Phase::Lobby || (!host && m->ready.delay == 0) || (host && m->ready.delay != 0))
          return bad("the other device sent its ready panel out of turn");
        theirs = m->ready;
        gotReady = true;
        return;
      case online::MsgKind::Rematch:
        return;
      default:
        if (!ls) {
          early.push_back(*m);
          if (early.size() > 64) bad("the other device sent inputs before the match");
          return;
        }
        if (!ls->Receive(*m, &err)) bad("the other device broke the lockstep: " + err);
    }
  };
  ev.onEnd = [&](const std::string& why, bool left) {
    linkEnd = why;
    partnerLeft = left;
  };
  link = std::make_unique<online::OnlineLink>(ev);
  if (!(host ? link->Host(opts.relay, &err) : link->Join(opts.relay, opts.onlineJoin, &err))) return Fail(2, err);

  const Clock::time_point began = Clock::now();
  Clock::time_point nextTick = began;
  int64_t tick = 0;  // display ticks since the shared match began, stalls included
  Clock::time_point lastStep;
  PVPGameController* ctrl = nullptr;
  uint8_t held1 = 0, held2 = 0;
  LocalPad pad;
  size_t nextCommand = 0;
  std::pair<uint8_t, uint8_t> frameInputs{0, 0};
  int exitCode = 0;
  eng::Node* waitingMark = nullptr;
  uint64_t matchSeed = 0;

  engine.SetHooks({[&](eng::Engine& e) {
                     if (e.Frame() == 0)
                       TraceOnline("start", {{"seed", std::to_string(matchSeed)},
                                             {"delay", int64_t(ls->delay())}});
                     if (!ctrl) return;
                     ApplyInput(ctrl->player1, frameInputs.first, &held1);
                     ApplyInput(ctrl->player2, frameInputs.second, &held2);
                   },
                   [&](eng::Engine& e) {
                     if (window) window->Draw(e);
                   }});

  auto finish = [&](int code) {
    engine.SetHooks({});  // they point into this run
    link->Leave();
    for (auto end = Clock::now() + std::chrono::milliseconds(100); Clock::now() < end;) {
      link->Poll();  // the leave reaches the relay
      eng::WaitUntil(Clock::now() + std::chrono::milliseconds(5));
    }
    return code;
  };

  auto startMatch = [&] {
    uint64_t seed = host ? opts.seed : theirs.seed;
    int delay = host ? online::DelayForRoundTrip(worstRoundTripMs) : theirs.delay;
    matchSeed = seed;
    ls.emplace(host, delay);
    engine.Seed(seed);
    if (!engine.LoadSceneNow("OnlineMatch")) return false;
    ctrl = engine.FindComponent<PVPGameController>();
    if (!ctrl) return false;
    if (ctrl->WaitingText) waitingMark = ctrl->WaitingText->node();
    ctrl->presetSkin1 = host ? mySkin : theirs.skin;
    ctrl->presetSkin2 = host ? theirs.skin : mySkin;
    for (const online::GameMsg& m : early)
      if (!ls->Receive(m, &err)) bad("the other device broke the lockstep: " + err);
    early.clear();
    phase = Phase::Playing;
    lastStep = Clock::now();
    return true;
  };

  while (true) {
    if (stopped()) return finish(0);  // the caller reports the signal
    link->Poll();
    const Clock::time_point now = Clock::now();

    if (phase == Phase::Lobby) {
      if (linkEnd) {
        TraceOnline("left");
        return finish(Fail(1, "no online match: " + *linkEnd));
      }
      if (malformed) return finish(Fail(1, "the online match ended: " + malformedWhy));
      if (Seconds(now - began) > kNoMatchSeconds) {
        TraceOnline("left");
        return finish(Fail(1, "no online match started within 60 seconds"));
      }
      if (host && paired && probesBack == kProbes && !sentReady) {
        link->SendGame(online::EncodeReady({mySkin, opts.seed, online::DelayForRoundTrip(worstRoundTripMs)}));
        sentReady = true;
      }
      if (paired && sentReady && gotReady && !startMatch()) return finish(Fail(1, "cannot load the online match"));
    }

    if (phase == Phase::Playing) {
      std::optional<std::string> over;
      if (malformed) over = "the online match ended: " + malformedWhy;
      if (!over && ls->Desync()) {
        TraceOnline("desync", {{"frame", int64_t(*ls->Desync())}});
        over = "the two devices no longer play the same match (they differ at frame " +
               std::to_string(*ls->Desync()) + "); the match has ended";
        exitCode = 1;
      }
      if (!over && (linkEnd || Seconds(now - heard) > kPartnerSilentSeconds) && !ls->Ready()) {
        TraceOnline("left");
        over = partnerLeft || !linkEnd ? "the other player has left; the match has ended"
                                       : "the online match ended: " + *linkEnd;
        if (!partnerLeft && linkEnd) exitCode = 1;
      }
      if (over) {
        std::cerr << "zorbo: " << *over << "\n";
        if (malformed) exitCode = 1;
        phase = Phase::Over;
      }
    }

    if (phase != Phase::Lobby) {
      if (opts.frames >= 0 && tick >= opts.frames) return finish(exitCode);
      if (phase == Phase::Over && opts.frames < 0) return finish(exitCode);
      for (; nextCommand < script.commands.size() && script.commands[nextCommand].frame <= tick; ++nextCommand) {
        const ScriptCommand& c = script.commands[nextCommand];
        using K = ScriptCommand::Kind;
        if (c.kind == K::Quit) return finish(exitCode);
        bool down = c.kind != K::Up;
        if (c.arg == "Left") (c.kind == K::Click ? pad.leftTap : pad.left) = down;
        if (c.arg == "Right") (c.kind == K::Click ? pad.rightTap : pad.right) = down;
        if (c.arg == "Grab" && down) pad.grab = true;
        if (c.arg == "Flash" && down) pad.flash = true;
      }
      // Sampled only when a frame is due, so a press made during a stall waits for it.
      if (phase == Phase::Playing && ls->WantsLocal()) link->SendGame(ls->SampleLocal(pad.Take()));
      for (std::string m; phase == Phase::Playing && !(m = ls->TakeMessage()).empty();) link->SendGame(std::move(m));
    }
    if (phase == Phase::Playing) {
      if (!ls->Ready()) {
        // Nothing jumps: the game waits, and after half a second says so.
        if (waitingMark) waitingMark->SetActive(Seconds(now - lastStep) > kWaitingMarkSeconds);
      } else {
        frameInputs = ls->Inputs();
        const int64_t f = engine.Frame();
        engine.StepFrame();
        lastStep = now;
        if (waitingMark) waitingMark->SetActive(false);
        std::optional<uint64_t> hash;
        if (ls->HashDue()) hash = eng::GameStateHash(engine);
        if (std::string m = ls->Stepped(hash); !m.empty()) link->SendGame(std::move(m));
        if (!eng::Trace::WriteError().empty()) return finish(Fail(1, eng::Trace::WriteError()));
        for (auto& [sf, path] : opts.screenshots) {
          if (sf != f || !window) continue;
          engine.DrawGameState();
          if (!window->SaveScreenshot(path, &err)) return finish(Fail(1, "cannot save screenshot " + path + ": " + err));
        }
      }
    }
    if (phase != Phase::Lobby) ++tick;
    nextTick += kTick;
    if (nextTick < Clock::now() - std::chrono::milliseconds(250)) nextTick = Clock::now();  // never race to catch up
    eng::WaitUntil(nextTick);
  }
}
