#pragma once
// A device's way into a room of the relay: connect, hello, then create a
// room (the host) or join one by its code (the joiner, following one
// redirect to the shard that made it). Once paired, game messages flow both
// ways. Callbacks run on the executor it was made with.
//   OnlineLink link(executor, events);
//   link.Host(url)  or  link.Join(url, code)
//   events: onRoom(code), onPaired(host), onGame(bytes), onEnd(why, partnerLeft)
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/relay_protocol.h"
#include "net/ws_client.h"

namespace online {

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

  OnlineLink(boost::asio::any_io_executor executor, Events events);
  ~OnlineLink();

  // False with a message when the URL or the code is no good.
  bool Host(const std::string& url, std::string* error);
  bool Join(const std::string& url, const std::string& code, std::string* error);
  void SendGame(std::string data);
  void Leave();  // tells the relay; no more events
  bool paired() const { return paired_; }

 private:
  void Open(const WsUrl& url);
  void OnText(std::string_view line);
  void End(const std::string& why, bool partnerLeft);
  void KeepAlive();

  boost::asio::any_io_executor executor_;
  Events events_;
  std::unique_ptr<WsClient> ws_, retired_;
  boost::asio::steady_timer pinger_;
  int generation_ = 0;
  bool host_ = false, paired_ = false, ended_ = false, redirected_ = false;
  std::string code_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace online
