#include "app/online_session.h"

#include <algorithm>
#include <iostream>

#include "engine/core/state_hash.h"
#include "engine/core/trace.h"
#include "fighters/player_controller.h"
#include "matches/pvp_game_controller.h"
#include "platform/ads.h"
#include "profile/game_manager.h"

#include "engine/core/main_loop.h"
#include "net/online_link.h"

namespace {

constexpr double kPartnerSilentSeconds = 10;  // a partner this quiet has gone
constexpr double kWaitingMarkSeconds = 0.5;   // a stall this long shows "waiting"
constexpr int kProbes = 5;

static_assert(int(OnlineService::kLeft) == int(online::kLeft) && int(OnlineService::kRight) == int(online::kRight) &&
              int(OnlineService::kGrab) == int(online::kGrab) && int(OnlineService::kFlash) == int(online::kFlash));

void TraceOnline(const std::string& kind, eng::TraceFields more = {}) {
  eng::TraceFields f{{"kind", kind}};
  f.insert(f.end(), more.begin(), more.end());
  eng::Trace::Event("online", f);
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

// The link says why it ended in words; the screens want the kind.
OnlineService::Failure Classify(const std::string& why) {
  using F = OnlineService::Failure;
  auto has = [&](const char* w) { return why.find(w) != std::string::npos; };
  if (has("cannot reach the relay") || has("plain ws://")) return F::Unreachable;
  if (has("there is no room")) return F::NoSuchRoom;
  if (has("already has two players")) return F::Full;
  if (has("speaks version")) return F::Version;
  if (has("too many") || has("refused")) return F::Refused;
  // The relay's own rubbish (online_link.cpp's words for it).
  if (has("the relay sent") || has("out of turn") || has("round in circles") || has("a room for a joiner"))
    return F::RelayMalformed;
  return F::Broken;
}

// The end of the link in the trace: the relay's rubbish is `malformed`,
// anything else the partner gone.
void TraceEnd(OnlineService::Failure f) {
  if (f == OnlineService::Failure::RelayMalformed)
    TraceOnline("malformed", {{"from", std::string("relay")}});
  else
    TraceOnline("left");
}

}  // namespace

OnlineSession::OnlineSession(eng::Engine& e, Config c)
    : engine_(e), config_(std::move(c)) {}

// The runner detaches the session (Detach) while the engine lives.
OnlineSession::~OnlineSession() { Reset(); }

void OnlineSession::Detach() {
  Reset();
  if (engine_.Gate() == this) engine_.SetFrameGate(nullptr);
}

void OnlineSession::Reset() {
  if (link_) {
    link_->Leave();
    link_->Poll();
    // The leave reaches the relay before the link goes (a page cannot wait:
    // its socket closes with the leave sent).
    for (auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
         eng::CanWaitInLoop() && std::chrono::steady_clock::now() < end;) {
      link_->Poll();
      eng::WaitUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(5));
    }
    link_.reset();
  }
  stage_ = Stage::Idle;
  host_ = false;
  code_.clear();
  confirmed_ = sentReady_ = gotReady_ = false;
  probesBack_ = 0;
  worstRoundTripMs_ = 0;
  ls_.reset();
  locked_ = false;
  early_.clear();
  ctrl_ = nullptr;
  ctrlNode_ = nullptr;
  rematchOwn_ = rematchTheirs_ = false;
  malformed_.clear();
  partnerGone_ = false;
  partnerLeftWhy_.clear();
  heldBits_ = pressedBits_ = 0;
  held1_ = held2_ = 0;
}

void OnlineSession::Fail(Failure f, const std::string& why, int exitCode) {
  if (stage_ == Stage::Over) return;
  if (link_) link_->Leave();
  failure_ = f;
  endWhy_ = why;
  if (exitCode_ == 0) exitCode_ = exitCode;
  stage_ = Stage::Over;
  locked_ = false;
  if (PVPGameController* c = Ctrl()) c->OnlineEnded();
  std::cerr << "zorbo: " << why << "\n";
}

std::string OnlineSession::JoinLink() const {
  if (code_.empty()) return "";
  std::string page = config_.pageUrl;
  if (size_t hash = page.find('#'); hash != std::string::npos) page.resize(hash);
  return page + "#join=" + code_;
}

void OnlineSession::Host() {
  Reset();
  failure_ = Failure::None;
  host_ = true;
  asked_ = engine_.DisplayTime();
  seed_ = config_.seed;
  stage_ = Stage::Connecting;
  online::OnlineLink::Events ev;
  ev.onRoom = [this](const std::string& code) {
    code_ = code;
    stage_ = Stage::Hosting;
    if (config_.printRoom) std::cout << "room " << code << std::endl;
  };
  ev.onPaired = [this](bool) {
    stage_ = Stage::Paired;
    heard_ = engine_.DisplayTime();
    probeClock_ = std::chrono::steady_clock::now();
    Send(online::EncodeProbe(0, false));
  };
  ev.onGame = [this](std::string_view d) { OnGame(d); };
  ev.onEnd = [this](const std::string& why, bool left) { OnEnd(why, left); };
  link_ = std::make_unique<online::OnlineLink>(ev);
  std::string err;
  if (!link_->Host(config_.relay, &err)) Fail(Failure::Unreachable, "no online match: " + err, 2);
}

void OnlineSession::Join(const std::string& code) {
  Reset();
  failure_ = Failure::None;
  host_ = false;
  code_ = code;
  asked_ = engine_.DisplayTime();
  stage_ = Stage::Connecting;
  online::OnlineLink::Events ev;
  ev.onRoom = [](const std::string&) {};
  ev.onPaired = [this](bool) {
    stage_ = Stage::Paired;
    heard_ = engine_.DisplayTime();
  };
  ev.onGame = [this](std::string_view d) { OnGame(d); };
  ev.onEnd = [this](const std::string& why, bool left) { OnEnd(why, left); };
  link_ = std::make_unique<online::OnlineLink>(ev);
  std::string err;
  if (!link_->Join(config_.relay, code, &err)) Fail(Failure::NoSuchRoom, "no online match: " + err, 2);
}

void OnlineSession::Cancel() {
  Reset();
  failure_ = Failure::None;
}

void OnlineSession::Confirm(int skin) {
  if (stage_ != Stage::Paired || confirmed_) return;
  confirmed_ = true;
  mySkin_ = skin;
  if (!host_) {
    Send(online::EncodeReady({mySkin_, 0, 0}));
    sentReady_ = true;
  }
}

void OnlineSession::Rematch() {
  if (stage_ != Stage::Playing || locked_ || rematchOwn_) return;
  rematchOwn_ = true;
  Send(online::EncodeRematch());
}

void OnlineSession::Hold(Button b, bool down) {
  if (down)
    heldBits_ |= b;
  else
    heldBits_ &= uint8_t(~b);
  // A tap shorter than a frame still walks one frame.
  if (down) pressedBits_ |= b;
}

void OnlineSession::Press(Button b) { pressedBits_ |= b; }

void OnlineSession::Send(std::string data) {
  if (link_ && !data.empty()) link_->SendGame(std::move(data));
}

void OnlineSession::Malformed(const std::string& why) {
  if (malformed_.empty()) malformed_ = why;
}

void OnlineSession::FailMalformed() {
  TraceOnline("malformed", {{"from", std::string("partner")}});
  Fail(Failure::Malformed, "the online match ended: " + malformed_, 1);
}

void OnlineSession::OnEnd(const std::string& why, bool partnerLeft) {
  if (stage_ == Stage::Playing) {
    // Frames whose inputs are in still play; the end shows when the match stalls.
    partnerGone_ = true;
    partnerLeftWhy_ = partnerLeft ? "" : why;
    return;
  }
  if (stage_ == Stage::Idle || stage_ == Stage::Over) return;
  const Failure f = partnerLeft ? Failure::PartnerLeft : Classify(why);
  TraceEnd(f);
  Fail(f, "no online match: " + why, 1);
}

void OnlineSession::OnGame(std::string_view data) {
  heard_ = engine_.DisplayTime();
  auto m = online::DecodeGameMsg(data);
  if (!m) return Malformed("the other device sent a message this game does not understand");
  std::string err;
  switch (m->kind) {
    case online::MsgKind::Probe:
      Send(online::EncodeProbe(m->token, true));
      return;
    case online::MsgKind::ProbeEcho: {
      // The match's own probes are the lockstep's.
      if (ls_) {
        if (locked_ && !ls_->Receive(*m, &err)) Malformed("the other device broke the lockstep: " + err);
        return;
      }
      if (!host_ || m->token != uint32_t(probesBack_) || probesBack_ >= kProbes)
        return Malformed("the other device echoed a probe it was not sent");
      double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - probeClock_).count();
      worstRoundTripMs_ = std::max(worstRoundTripMs_, ms);
      if (++probesBack_ < kProbes) {
        probeClock_ = std::chrono::steady_clock::now();
        Send(online::EncodeProbe(uint32_t(probesBack_), false));
      }
      return;
    }
    case online::MsgKind::Ready:
      if (gotReady_ || stage_ != Stage::Paired || (!host_ && m->ready.delay == 0) || (host_ && m->ready.delay != 0))
        return Malformed("the other device sent its ready panel out of turn");
      theirs_ = m->ready;
      gotReady_ = true;
      return;
    case online::MsgKind::Rematch:
      if (stage_ != Stage::Playing || rematchTheirs_) return Malformed("the other device asked for a rematch out of turn");
      rematchTheirs_ = true;
      return;
    default:
      // Inputs of the next match may come before it starts here; the tail
      // of a match over here (after its result) is no one's any more.
      if (!ls_ || (!locked_ && rematchTheirs_) || stage_ == Stage::Paired) {
        early_.push_back(*m);
        if (early_.size() > 64) Malformed("the other device sent inputs before the match");
        return;
      }
      if (!locked_) return;
      if (!ls_->Receive(*m, &err)) Malformed("the other device broke the lockstep: " + err);
  }
}

void OnlineSession::StartMatch() {
  const bool first = firstStart_ < 0;
  if (first) {
    seed_ = host_ ? config_.seed : theirs_.seed;
    delay_ = host_ ? online::DelayForRoundTrip(worstRoundTripMs_) : theirs_.delay;
  } else {
    ++seed_;  // a rematch: both devices take the next seed
  }
  ls_.emplace(host_, delay_);
  rematchOwn_ = rematchTheirs_ = false;
  engine_.SetFrameGate(this);
  plat::AdService::FinishLoads();
  if (!engine_.LoadSceneNow("OnlineMatch")) return Fail(Failure::Broken, "cannot load the online match", 1);
  // A rematch comes from a result card frozen at time scale 0: every match
  // starts alike.
  engine_.SetTimeScale(1);
  engine_.ResetClock();
  engine_.Seed(seed_);
  ctrl_ = engine_.FindComponent<PVPGameController>();
  ctrlNode_ = ctrl_ ? ctrl_->node() : nullptr;
  if (!ctrl_) return Fail(Failure::Broken, "cannot load the online match", 1);
  ctrl_->presetSkin1 = host_ ? mySkin_ : theirs_.skin;
  ctrl_->presetSkin2 = host_ ? theirs_.skin : mySkin_;
  stage_ = Stage::Playing;
  locked_ = true;
  startTraced_ = false;
  held1_ = held2_ = 0;
  heldBits_ = pressedBits_ = 0;
  std::string err;
  for (const online::GameMsg& m : early_)
    if (!ls_->Receive(m, &err)) Malformed("the other device broke the lockstep: " + err);
  early_.clear();
  lastStep_ = heard_ = engine_.DisplayTime();
  if (first) firstStart_ = engine_.DisplayTime();
}

void OnlineSession::Poll() {
  if (link_) link_->Poll();
  const double now = engine_.DisplayTime();
  if (stage_ == Stage::Paired) {
    if (config_.autoConfirm && !confirmed_) {
      // The profile's skin, as the player would have confirmed it.
      Confirm(int(GameManager::Instance().PlayerSkin()));
    }
    if (!malformed_.empty()) return FailMalformed();
    if (host_ && confirmed_ && probesBack_ == kProbes && !sentReady_) {
      Send(online::EncodeReady({mySkin_, config_.seed, online::DelayForRoundTrip(worstRoundTripMs_)}));
      sentReady_ = true;
    }
    if (sentReady_ && gotReady_) StartMatch();
    return;
  }
  if (stage_ != Stage::Playing) return;
  if (!malformed_.empty()) return FailMalformed();
  if (locked_ && ls_->Desync()) {
    TraceOnline("desync", {{"frame", int64_t(*ls_->Desync())}});
    return Fail(Failure::Desync,
                "the two devices no longer play the same match (they differ at frame " +
                    std::to_string(*ls_->Desync()) + "); the match has ended",
                1);
  }
  if (locked_ && !ls_->Ready() && (partnerGone_ || now - heard_ > kPartnerSilentSeconds)) {
    if (partnerLeftWhy_.empty()) {
      TraceOnline("left");
      return Fail(Failure::PartnerLeft, "the other player has left; the match has ended", 0);
    }
    const Failure f = Classify(partnerLeftWhy_);
    TraceEnd(f);
    return Fail(f, "the online match ended: " + partnerLeftWhy_, 1);
  }
  if (!locked_ && partnerGone_) {
    // Over the result card: no rematch can come any more.
    TraceOnline("left");
    return Fail(Failure::PartnerLeft, "the other player has left", 0);
  }
  if (!locked_ && rematchOwn_ && rematchTheirs_) StartMatch();
}

bool OnlineSession::Open(eng::Engine&) {
  if (!locked_) return true;
  for (std::string m; !(m = ls_->TakeMessage()).empty();) Send(std::move(m));
  if (ls_->WantsLocal()) {
    uint8_t bits = uint8_t((heldBits_ | pressedBits_) & online::kAllBits);
    pressedBits_ = 0;
    Send(ls_->SampleLocal(bits));
  }
  PVPGameController* c = Ctrl();
  if (ls_->Ready()) {
    inputs_ = ls_->Inputs();
    if (c && c->WaitingText) c->WaitingText->node()->SetActive(false);
    return true;
  }
  // Nothing jumps: the game waits, and after half a second says so.
  if (c && c->WaitingText) c->WaitingText->node()->SetActive(engine_.DisplayTime() - lastStep_ > kWaitingMarkSeconds);
  return false;
}

void OnlineSession::BeforeFrame(eng::Engine& e) {
  if (!locked_) return;
  if (e.Frame() == 0 && !startTraced_) {
    startTraced_ = true;
    TraceOnline("start", {{"seed", std::to_string(seed_)}, {"delay", int64_t(delay_)}});
  }
  PVPGameController* c = Ctrl();
  if (!c) return;
  ApplyInput(c->player1, inputs_.first, &held1_);
  ApplyInput(c->player2, inputs_.second, &held2_);
}

void OnlineSession::AfterFrame(eng::Engine& e) {
  if (!locked_) return;
  std::optional<uint64_t> hash;
  if (ls_->HashDue()) hash = eng::GameStateHash(e);
  Send(ls_->Stepped(hash));
  lastStep_ = e.DisplayTime();
  // Both devices reach the result card at the same frame: from there the
  // frames run free (nothing of the match moves any more).
  if (PVPGameController* c = Ctrl(); c && c->ResultShowing()) locked_ = false;
}
