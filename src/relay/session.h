#pragma once
// One device's connection. It says hello, then creates or joins a room; once
// paired, its binary messages go to the partner untouched. Everything a
// connection does runs on the one thread of its event loop; other threads
// reach it through Paired, PartnerLeft and Shutdown, and its partner's
// messages come through the event loops (event_loop.h).
// A connection that breaks a limit is closed alone: its room ends, its partner
// is told, no other room notices.
#include <boost/asio/basic_waitable_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "net/relay_protocol.h"
#include "relay/cork.h"
#include "relay/event_loop.h"

namespace relay {

class Lobby;
struct Room;
struct Options;

class Session : public std::enable_shared_from_this<Session> {
 public:
  using Clock = std::chrono::steady_clock;

  Session(Socket socket, EventLoop& loop, Lobby& lobby, const Options& options);
  ~Session();

  void Start();
  // From any thread (the lobby's callers).
  void Paired(const std::shared_ptr<Room>& room);
  void PartnerLeft(const std::shared_ptr<Room>& room);
  void Shutdown();
  // On this session's own thread (its event loop calls them).
  void Deliver(std::string_view data, Clock::time_point due);
  void OnPaired(const std::shared_ptr<Room>& room);
  void OnPartnerLeft(const std::shared_ptr<Room>& room);
  void Flush();
  EventLoop& loop() { return loop_; }

 private:
  enum class State { Hello, Lobby, Waiting, Paired };
  struct Outgoing {
    std::string data;
    bool binary;
    Clock::time_point due;
  };

  using Timer = boost::asio::basic_waitable_timer<Clock, boost::asio::wait_traits<Clock>, Executor>;

  void Read();
  void OnMessage(bool binary, std::string_view data);
  void OnControl(const online::Control& c);
  void Join(const std::string& code);
  void Send(std::string line);
  void Enqueue(std::string_view data, bool binary, Clock::time_point due);
  bool Write(std::string_view data, bool binary);
  void Pump();
  void Fail(online::ErrorKind kind, const std::string& text);
  void Close(boost::beast::websocket::close_code code);
  void LeaveRoom();
  void ArmWatchdog();
  void OnWatchdog();
  void End();
  bool TakeToken(Clock::time_point now);

  // The socket below gathers what is written (cork.h); after the handshake
  // the watchdog alone does the timing, so no timer is touched for each message.
  boost::beast::websocket::stream<Cork> ws_;
  EventLoop& loop_;
  Lobby& lobby_;
  const Options& options_;
  std::string addressKey_;
  boost::beast::flat_buffer buffer_;
  Timer delayTimer_, watchdog_;
  std::deque<Outgoing> queue_;  // messages not yet due (the test delay) and what waits behind them
  std::size_t queuedBytes_ = 0;
  Clock::time_point lastDue_{}, lastActivity_{};
  double tokens_ = online::kMaxMessagesPerSecond;
  Clock::time_point tokensAt_{};
  State state_ = State::Hello;
  std::shared_ptr<Room> room_;
  std::shared_ptr<Session> partner_;  // while paired; set and cleared on this thread
  bool accepted_ = false, delayArmed_ = false, closing_ = false, closeSent_ = false,
       ended_ = false, flushListed_ = false;
  boost::beast::websocket::close_code closeCode_ = boost::beast::websocket::close_code::normal;
  std::string closeReason_;
};

}  // namespace relay
