#pragma once
// One device's connection. It says hello, then creates or joins a room; once
// paired, its binary messages go to the partner untouched. Everything a
// connection does runs on the one thread of its event loop; other threads
// reach it through Deliver, Paired, PartnerLeft and Shutdown, which post there.
// A connection that breaks a limit is closed alone: its room ends, its partner
// is told, no other room notices.
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "net/relay_protocol.h"

namespace relay {

class Lobby;
struct Room;
struct Options;

class Session : public std::enable_shared_from_this<Session> {
 public:
  using Clock = std::chrono::steady_clock;

  Session(boost::asio::ip::tcp::socket socket, Lobby& lobby, const Options& options);
  ~Session();

  void Start();
  void Deliver(std::string data, bool binary, Clock::time_point due);
  void Paired(const std::shared_ptr<Room>& room);
  void PartnerLeft(const std::shared_ptr<Room>& room);
  void Shutdown();

 private:
  enum class State { Hello, Lobby, Waiting, Paired };
  struct Outgoing {
    std::string data;
    bool binary;
    Clock::time_point due;
  };

  void Read();
  void OnMessage(bool binary, std::string data);
  void OnControl(const online::Control& c);
  void Join(const std::string& code);
  void Send(std::string line);
  void Enqueue(std::string data, bool binary, Clock::time_point due);
  void Pump();
  void Fail(online::ErrorKind kind, const std::string& text);
  void Close(boost::beast::websocket::close_code code);
  void LeaveRoom();
  void ArmWatchdog();
  void OnWatchdog();
  void End();
  bool TakeToken(Clock::time_point now);

  // A plain socket below: the stream's own timeouts and the watchdog do the timing,
  // so no timer is touched for each message.
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  Lobby& lobby_;
  const Options& options_;
  std::string addressKey_;
  boost::beast::flat_buffer buffer_;
  boost::asio::steady_timer delayTimer_, watchdog_;
  std::deque<Outgoing> queue_;
  std::size_t queuedBytes_ = 0;
  Clock::time_point lastDue_{}, lastActivity_{};
  double tokens_ = online::kMaxMessagesPerSecond;
  Clock::time_point tokensAt_{};
  State state_ = State::Hello;
  std::shared_ptr<Room> room_;
  bool accepted_ = false, writing_ = false, delayArmed_ = false, closing_ = false, closeSent_ = false,
       ended_ = false;
  boost::beast::websocket::close_code closeCode_ = boost::beast::websocket::close_code::normal;
  std::string closeReason_;
};

}  // namespace relay
