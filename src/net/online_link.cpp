/*
 * Drives one device's conversation with the relay, from the connection to the final event. Host
 * and Join check their input and open a socket, whose handlers send the hello line, pass text to
 * OnText and hand binary data to onGame once paired. OnText answers welcome with create or join,
 * then takes room, redirect or paired as they come. Failures meet in End, which reports one ending
 * and no second. Poll drives the network and the keep-alive pings.
 */
#include "net/online_link.h"

#include "net/link_socket.h"

namespace online {

namespace {
// Well inside the relay's idle limit: a waiting host stays in its room.
constexpr auto kPingEvery = std::chrono::seconds(15);
}  // namespace

OnlineLink::OnlineLink(Events events) : events_(std::move(events)), net_(MakeLinkNetwork()) {}

// The events go first, so a close that calls back during teardown finds no onEnd to run.
OnlineLink::~OnlineLink() {
  events_ = {};
  if (ws_) ws_->Close();
  ws_.reset();
  retired_.reset();
}

bool OnlineLink::Host(const std::string& url, std::string* error) {
  auto u = ParseWsUrl(url);
  if (!u) return *error = "the relay address \"" + url + "\" is not a ws:// or wss:// URL", false;
  host_ = true;
  Open(*u);
  return true;
}

bool OnlineLink::Join(const std::string& url, const std::string& code, std::string* error) {
  auto u = ParseWsUrl(url);
  if (!u) return *error = "the relay address \"" + url + "\" is not a ws:// or wss:// URL", false;
  auto c = NormalizeCode(code);
  if (!c) return *error = "\"" + code + "\" is not a room code (six letters)", false;
  host_ = false;
  code_ = *c;
  Open(*u);
  return true;
}

void OnlineLink::Open(const WsUrl& url) {
  if (url.tls && !net_->SpeaksTls()) {
    refused_ = "this build speaks plain ws:// only; put the relay's ws:// address";  // told by Poll
    return;
  }
  // Events of a connection left behind by a redirect are not ours.
  const int gen = ++generation_;
  // Each handler keeps the number current when it was made. A redirect raises generation_ from 1
  // to 2, so a late callback of the first socket still holds 1 and returns.
  LinkSocket::Handlers h;
  h.onOpen = [this, gen] {
    if (gen == generation_) ws_->Send(HelloLine(), false);
  };
  h.onMessage = [this, gen](bool binary, std::string_view data) {
    if (ended_ || gen != generation_) return;
    if (binary) {
      if (paired_ && events_.onGame) events_.onGame(data);
    } else {
      OnText(data);
    }
  };
  h.onClose = [this, gen](int, const std::string& reason) {
    if (gen != generation_) return;
    End(paired_ ? "the connection to the relay closed" : "cannot reach the relay" +
                                                              (reason.empty() ? std::string() : ": " + reason),
        false);
  };
  if (ws_) ws_->Close();
  ws_ = net_->Connect(url, std::move(h));
}

void OnlineLink::OnText(std::string_view line) {
  auto c = ParseControl(line);
  if (!c) return End("the relay sent something this game does not understand", false);
  switch (c->verb) {
    case Verb::Welcome:
      ws_->Send(host_ ? "create" : "join " + code_, false);
      nextPing_ = Clock::now() + kPingEvery;
      return;
    case Verb::Room:
      if (!host_) return End("the relay made a room for a joiner", false);
      code_ = c->arg;
      if (events_.onRoom) events_.onRoom(code_);
      return;
    case Verb::Paired:
      // The role must match the one this device asked for: a joiner told "paired host" ends here,
      // as does a second pairing.
      if (paired_ || (c->arg == "host") != host_) return End("the relay paired this device out of turn", false);
      paired_ = true;
      if (events_.onPaired) events_.onPaired(host_);
      return;
    case Verb::Redirect: {
      auto u = ParseWsUrl(c->arg);
      if (host_ || redirected_ || !u) return End("the relay sent this device round in circles", false);
      redirected_ = true;
      // The relay closes this connection; its close is no end of ours. It
      // goes once its handler (this one) has returned.
      retired_ = std::move(ws_);
      retired_->Close();
      nextPing_.reset();
      Open(*u);
      return;
    }
    case Verb::Left:
      return End("the other player has left", true);
    case Verb::Pong:
      return;
    case Verb::Error:
      if (c->error == ErrorKind::NoSuchRoom) return End("there is no room " + code_, false);
      if (c->error == ErrorKind::Full) return End("room " + code_ + " already has two players", false);
      return End("the relay refused: " + c->text, false);
    default:
      return End("the relay sent a line only devices send", false);
  }
}

void OnlineLink::Poll() {
  if (!refused_.empty()) End(refused_, false);
  net_->Poll();
  // Checked after the network has run, because a message handled there may have ended the link or
  // set the first ping.
  if (ended_ || !nextPing_ || Clock::now() < *nextPing_) return;
  if (ws_ && ws_->open()) ws_->Send(PingLine("k"), false);
  // Counted from now, not from the missed time, so a long gap between polls brings one ping and no
  // burst.
  nextPing_ = Clock::now() + kPingEvery;
}

void OnlineLink::SendGame(std::string data) {
  if (ws_ && paired_ && !ended_) ws_->Send(std::move(data), true);
}

void OnlineLink::Leave() {
  if (ended_) return;
  // Set before closing, so a resulting onClose reaches End and stops there without an onEnd.
  ended_ = true;
  if (ws_ && ws_->open()) {
    if (paired_) ws_->Send("leave", false);
    ws_->Close();
  }
}

void OnlineLink::End(const std::string& why, bool partnerLeft) {
  if (ended_) return;
  // Set before Close, which may call back into End through onClose; the nested call then returns
  // at once.
  ended_ = true;
  if (ws_) ws_->Close();
  if (events_.onEnd) events_.onEnd(why, partnerLeft);
}

}  // namespace online
