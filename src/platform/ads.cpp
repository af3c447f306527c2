// House ads: cards drawn by the game itself over everything else. A load takes
// one second of unscaled time; with fill off it ends without an ad.
#include "platform/ads.h"

#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"

namespace plat {

struct InterstitialAd::State {
  InterstitialAd* owner = nullptr;  // null once the object is gone
  bool loading = false, loaded = false;
  double remaining = 0;
};

namespace {

constexpr double kLoadSeconds = 1.0;
constexpr double kRewardSeconds = 5.0;
constexpr double kEpsilon = 1e-9;  // sums of 1/fps frames land a hair off whole seconds
constexpr int kCardOrder = 1000000;  // above every screen of the game
const char* const kNetwork = "house";
const char* const kLocation = "default";

enum class Kind { Interstitial, Rewarded };
const char* KindName(Kind k) { return k == Kind::Interstitial ? "interstitial" : "rewarded"; }

void TraceAd(Kind k, const char* action) {
  eng::Trace::Event("ad", {{"kind", std::string(KindName(k))}, {"action", std::string(action)}});
}

struct Slot {
  bool loading = false, ready = false;
  bool queued = false;  // asked for while one was ready: loads once that one is shown
  double remaining = 0;
};

struct Card {
  eng::Engine* engine = nullptr;
  eng::Node* root = nullptr;
  Kind kind = Kind::Interstitial;
  double countdown = 0;   // rewarded: seconds until it may be closed with a reward
  bool finished = false;  // rewarded: the countdown has run out
  eng::Text* countdownText = nullptr;
  eng::Button* skip = nullptr;
  AdCardWords words;
  std::shared_ptr<InterstitialAd::State> object;  // shown through an ad object
};

struct Service {
  bool initialized = false, fill = true;
  Slot interstitial, rewarded;
  std::map<int, AdService::RewardHandler> completed, skipped;
  int nextId = 1;
  std::optional<Card> card;
  std::vector<std::weak_ptr<InterstitialAd::State>> objects;
  std::function<AdCardWords()> words;
};

Service& S() {
  static auto* s = new Service();  // never destroyed: ad objects may outlive it
  return *s;
}

// The card, if it is still on screen in the live engine.
Card* LiveCard() {
  Service& s = S();
  if (!s.card) return nullptr;
  eng::Engine* e = eng::Engine::Current();
  if (e != s.card->engine || !e->IsAlive(s.card->root) || s.card->root->IsDestroyed()) {
    s.card.reset();
    return nullptr;
  }
  return &*s.card;
}

void StartLoad(Slot& slot) {
  slot.loading = true;
  slot.remaining = kLoadSeconds;
}

void RequestLoad(Slot& slot, Kind k) {
  TraceAd(k, "request");
  if (slot.loading) return;  // one load at a time per kind
  if (slot.ready) {
    // The ready one will be shown first; the request prepares the next.
    slot.queued = true;
    return;
  }
  StartLoad(slot);
}

// The ready ad is used up; a request made meanwhile starts its load now.
void Consume(Slot& slot) {
  slot.ready = false;
  if (slot.queued) {
    slot.queued = false;
    StartLoad(slot);
  }
}

// Advances a load; true when it has just ended (filled or not).
bool AdvanceLoad(bool& loading, double& remaining, double dt) {
  if (!loading) return false;
  remaining -= dt;
  if (remaining > kEpsilon) return false;
  loading = false;
  return true;
}

void Raise(const std::map<int, AdService::RewardHandler>& handlers) {
  std::vector<AdService::RewardHandler> now;
  for (auto& [id, h] : handlers)
    if (h) now.push_back(h);
  for (auto& h : now) h(kNetwork, kLocation);
}

// The card's one button: close, skip, or (after the countdown) close with a reward.
void CardButtonPressed() {
  Card* c = LiveCard();
  if (!c) return;
  Card card = *c;
  S().card.reset();  // gone at once: a handler may show the next ad
  card.engine->Destroy(card.root);
  if (card.kind == Kind::Interstitial) {
    TraceAd(Kind::Interstitial, "closed");
    if (card.object && card.object->owner && card.object->owner->onClosed) {
      auto f = card.object->owner->onClosed;
      f();
    }
  } else if (card.finished) {
    TraceAd(Kind::Rewarded, "completed");
    Raise(S().completed);
  } else {
    TraceAd(Kind::Rewarded, "skipped");
    Raise(S().skipped);
  }
}

void ShowCard(Kind k, std::shared_ptr<InterstitialAd::State> object) {
  eng::Engine* e = eng::Engine::Current();
  if (!e) {
    eng::LogWarning("no engine to show an ad on");
    return;
  }
  TraceAd(k, "show");
  const AdCardWords words = S().words ? S().words() : AdCardWords{};

  eng::Node* root = e->CreateNode("AdCard");
  root->Add<eng::Panel>([](eng::Panel& p) {
    p.size = {float(eng::kCanvasWidth), float(eng::kCanvasHeight)};
    p.stretch = true;  // the whole screen, whatever its shape
    p.color = eng::Color::FromBytes(12, 14, 22, 246);
    p.order = kCardOrder;
    p.blocksPointers = true;  // nothing under the card can be touched
    // Back acts on the card as its one button does, never on the game below.
    p.onBack = [] { CardButtonPressed(); };
  });
  e->KeepAcrossScenes(root);

  eng::Node* art = e->CreateNode("AdArt", root);
  art->Add<eng::Image>([&](eng::Image& im) {
    im.sprite = {words.picture};
    im.size = {810, 1440};  // the art is 9:16
    im.order = 0;
  });
  eng::Node* title = e->CreateNode("AdTitle", root);
  title->SetLocalPosition({0, 830, 0});
  title->Add<eng::Text>([](eng::Text& t) {
    t.size = {900, 140};
    t.anchor = {0, 1};
    t.fontSize = 110;
    t.bold = true;
    t.order = 1;
  })->SetText(words.title);
  eng::Node* text = e->CreateNode("AdText", root);
  text->SetLocalPosition({0, -790, 0});
  text->Add<eng::Text>([](eng::Text& t) {
    t.size = {900, 100};
    t.anchor = {0, -1};
    t.fontSize = 56;
    t.order = 1;
  })->SetText(k == Kind::Interstitial ? words.interstitialLine : words.rewardedLine);

  Card card;
  card.engine = e;
  card.root = root;
  card.kind = k;
  card.object = std::move(object);
  card.words = words;

  eng::Node* button = e->CreateNode(k == Kind::Interstitial ? "AdClose" : "AdSkip", root);
  button->SetLocalPosition({410, 840, 0});
  card.skip = button->Add<eng::Button>([&](eng::Button& b) {
    b.order = 2;
    b.anchor = {1, 1};  // the screen's corner, inside its safe area
    b.touchArea = {150, 150};
    if (k == Kind::Interstitial) {
      b.size = {150, 150};
      b.sprite = {"ui/btn_close.png"};
    } else {
      b.size = {230, 110};
      b.color = eng::Color::FromBytes(70, 74, 90);
      b.label = words.skip;
      b.labelColor = eng::Color{1, 1, 1, 1};
    }
    b.onClick = [] { CardButtonPressed(); };
  });

  if (k == Kind::Rewarded) {
    card.countdown = kRewardSeconds;
    eng::Node* count = e->CreateNode("AdCountdown", root);
    count->SetLocalPosition({0, -890, 0});
    card.countdownText = count->Add<eng::Text>([](eng::Text& t) {
      t.size = {900, 110};
      t.anchor = {0, -1};
      t.fontSize = 72;
      t.bold = true;
      t.order = 1;
    });
    card.countdownText->SetText(std::to_string(int(kRewardSeconds)));
  }
  S().card = card;
}

// Once the reward is earned the skip button becomes the close button.
void FinishCountdown(Card& c) {
  c.finished = true;
  c.countdownText->SetText(c.words.rewardEarned);
  eng::Node* n = c.skip->node();
  n->SetName("AdClose");
  c.skip->label.clear();
  c.skip->size = {150, 150};
  c.skip->color = eng::Color{};
  c.skip->sprite = {"ui/btn_close.png"};
}

}  // namespace

bool AdService::IsInitialized() { return S().initialized; }

void AdService::Initialize() { S().initialized = true; }

void AdService::SetFill(bool fill) { S().fill = fill; }

void AdService::SetCardWords(std::function<AdCardWords()> words) { S().words = std::move(words); }

void AdService::LoadInterstitial() { RequestLoad(S().interstitial, Kind::Interstitial); }

bool AdService::IsInterstitialReady() { return S().interstitial.ready; }

void AdService::ShowInterstitial() {
  Service& s = S();
  if (!s.interstitial.ready || LiveCard()) return;
  Consume(s.interstitial);
  ShowCard(Kind::Interstitial, nullptr);
}

void AdService::LoadRewarded() { RequestLoad(S().rewarded, Kind::Rewarded); }

bool AdService::IsRewardedReady() { return S().rewarded.ready; }

void AdService::ShowRewarded() {
  Service& s = S();
  if (!s.rewarded.ready || LiveCard()) return;
  Consume(s.rewarded);
  ShowCard(Kind::Rewarded, nullptr);
}

bool AdService::IsShowing() { return LiveCard() != nullptr; }

int AdService::AddRewardedCompleted(RewardHandler h) {
  int id = S().nextId++;
  S().completed[id] = std::move(h);
  return id;
}

int AdService::AddRewardedSkipped(RewardHandler h) {
  int id = S().nextId++;
  S().skipped[id] = std::move(h);
  return id;
}

void AdService::Remove(int id) {
  S().completed.erase(id);
  S().skipped.erase(id);
}

void AdService::FinishLoads() { AdvanceLoads(1e9); }

void AdService::Tick(eng::Engine& e) {
  AdvanceLoads(e.UnscaledDeltaTime());
  if (Card* c = LiveCard(); c && c->kind == Kind::Rewarded && !c->finished) {
    c->countdown -= e.UnscaledDeltaTime();
    if (c->countdown <= kEpsilon)
      FinishCountdown(*c);
    else
      c->countdownText->SetText(std::to_string(int(std::ceil(c->countdown - kEpsilon))));
  }
}

void AdService::AdvanceLoads(double dt) {
  Service& s = S();
  for (auto [slot, kind] : {std::pair{&s.interstitial, Kind::Interstitial},
                            std::pair{&s.rewarded, Kind::Rewarded}}) {
    if (AdvanceLoad(slot->loading, slot->remaining, dt)) {
      slot->ready = s.fill;
      TraceAd(kind, s.fill ? "loaded" : "nofill");
    }
  }

  // Ad objects; their handlers may create or drop objects, so walk a copy.
  std::vector<std::shared_ptr<InterstitialAd::State>> live;
  for (auto& w : s.objects)
    if (auto p = w.lock()) live.push_back(p);
  s.objects.assign(live.begin(), live.end());
  for (auto& st : live) {
    if (!AdvanceLoad(st->loading, st->remaining, dt)) continue;
    st->loaded = s.fill;
    TraceAd(Kind::Interstitial, s.fill ? "loaded" : "nofill");
    if (s.fill && st->owner && st->owner->onLoaded) {
      auto f = st->owner->onLoaded;
      f();
    }
  }
}

void AdService::Reset() {
  Service& s = S();
  if (Card* c = LiveCard()) c->engine->Destroy(c->root);
  auto objects = std::move(s.objects);  // live ad objects stay registered
  for (auto& w : objects)
    if (auto p = w.lock()) p->loading = p->loaded = false;
  s = Service{};
  s.objects = std::move(objects);
}

// ---- ad objects

InterstitialAd::InterstitialAd(std::string unitId)
    : unit_(std::move(unitId)), state_(std::make_shared<State>()) {
  state_->owner = this;
  S().objects.push_back(state_);
}

InterstitialAd::~InterstitialAd() { state_->owner = nullptr; }

void InterstitialAd::Load() {
  TraceAd(Kind::Interstitial, "request");
  if (state_->loaded || state_->loading) return;
  state_->loading = true;
  state_->remaining = kLoadSeconds;
}

bool InterstitialAd::IsLoaded() const { return state_->loaded; }

void InterstitialAd::Show() {
  if (!state_->loaded || LiveCard()) return;
  state_->loaded = false;
  ShowCard(Kind::Interstitial, state_);
}

}  // namespace plat
