#pragma once
// A device's way into a room of the relay: connect, hello, then create a
// room (the host) or join one by its code (the joiner, following one
// redirect to the shard that made it). Once paired, game messages flow both
// ways. The build picks the connection (net/link_socket.h); events are
// delivered only inside Poll(), on the caller's thread.
//   OnlineLink link(events);
//   link.Host(url, &error)  or  link.Join(url, code, &error)
//   link.Poll();  // once a tick or drawn frame; never blocks
//   events: onRoom(code), onPaired(host), onGame(bytes), onEnd(why, partnerLeft)
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "net/relay_protocol.h"

namespace online {

class LinkNetwork;
class LinkSocket;

class OnlineLink {
 public:
  struct Events {
    std::function<void(const std::string& code)> onRoom;
    std::function<void(bool host)> onPaired;
    std::function<void(std::string_view data)> onGame;
    // The link is over: the partner left (`left`, true) or anything else
    // (a refusal, an error, a closed connection), with words for a person.
    std::function<void(const std::string& why, bool partnerLeft)> onEnd;
  };

  explicit OnlineLink(Events events);
  ~OnlineLink();

  // False with a message when the URL or the code is no good.
  bool Host(const std::string& url, std::string* error);
  bool Join(const std::string& url, const std::string& code, std::string* error);
  void SendGame(std::string data);
  void Leave();  // tells the relay; no more events
  bool paired() const { return paired_; }
  // Runs due network work and delivers the events; never blocks.
  void Poll();

 private:
  using Clock = std::chrono::steady_clock;
  void Open(const WsUrl& url);
  void OnText(std::string_view line);
  void End(const std::string& why, bool partnerLeft);

  Events events_;
  std::unique_ptr<LinkNetwork> net_;  // outlives its sockets below
  std::unique_ptr<LinkSocket> ws_, retired_;
  std::optional<Clock::time_point> nextPing_;
  int generation_ = 0;
  bool host_ = false, paired_ = false, ended_ = false, redirected_ = false;
  std::string code_, refused_;
};

}  // namespace online
