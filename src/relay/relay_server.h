#pragma once
// The relay: accepts WebSocket connections and runs them on a few threads
// until SIGTERM or SIGINT, then tells every device it is going and closes.
// Each thread runs an event loop of its own and each connection lives on one
// of them, so a connection's work needs no lock and a busy thread takes the
// messages forwarded to it in batches instead of being woken for each.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "relay/event_loop.h"
#include "relay/lobby.h"
#include "relay/relay_options.h"

namespace relay {

class Session;

class Server {
 public:
  explicit Server(Options options);
  // Binds and listens; false with the reason when the address is taken or wrong.
  bool Listen(std::string* error);
  std::string address() const;  // "HOST:PORT" as bound
  void Run();                   // until stopped; returns when every connection has closed

 private:
  void Accept();
  void Stop();
  void AwaitSessions(int ticksLeft);

  Options options_;
  std::vector<std::unique_ptr<EventLoop>> loops_;  // [0] also accepts and stops
  std::size_t nextLoop_ = 0;
  boost::asio::ip::tcp::acceptor acceptor_;
  boost::asio::signal_set signals_;
  boost::asio::steady_timer stopTimer_;
  Lobby lobby_;
  std::mutex sessionsMutex_;
  std::vector<std::weak_ptr<Session>> sessions_;
  bool stopping_ = false;
};

}  // namespace relay
