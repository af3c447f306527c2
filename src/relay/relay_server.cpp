/*
 * Spreads incoming connections over a set of event loops, one thread each, and takes them down
 * again. Listen has to succeed before Run; Run then accepts on loop 0, in the calling thread, and
 * gives every other loop a thread of its own. Accept, Stop and AwaitSessions all run on loop 0,
 * which is why nextLoop_ and stopping_ need no lock. The server keeps only weak pointers to its
 * sessions, so it can see when they are gone without keeping them alive.
 */
#include "relay/relay_server.h"

#include <boost/asio/executor_work_guard.hpp>
#include <algorithm>
#include <thread>

#include "relay/session.h"

namespace relay {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// hardware_concurrency may answer 0 when it can't tell; the clamp makes that one thread, and 16
// cores become 8.
int ThreadCount(const Options& o) {
  return o.threads > 0 ? o.threads : static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

std::vector<std::unique_ptr<EventLoop>>& MakeLoops(std::vector<std::unique_ptr<EventLoop>>& loops, int n) {
  for (int i = 0; i < n; ++i) loops.push_back(std::make_unique<EventLoop>(std::size_t(i), loops));
  return loops;
}

}  // namespace

// Members are built in the order the header declares them: options_, then loops_, then acceptor_,
// whose initialiser fills loops_ so that there is a context to stand on. Moving loops_ or options_
// below acceptor_ in the class would break this.
Server::Server(Options options)
    : options_(std::move(options)), acceptor_(MakeLoops(loops_, ThreadCount(options_))[0]->context()),
      signals_(loops_[0]->context(), SIGTERM, SIGINT), stopTimer_(loops_[0]->context()), lobby_(options_) {}

bool Server::Listen(std::string* error) {
  boost::system::error_code ec;
  tcp::endpoint endpoint(asio::ip::make_address(options_.listenHost, ec), options_.listenPort);
  // Each step runs only while ec is clear, so the first failure is the one the message reports.
  if (!ec) acceptor_.open(endpoint.protocol(), ec);
  if (!ec) acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) acceptor_.bind(endpoint, ec);
  if (!ec) acceptor_.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) *error = "cannot listen on " + options_.listenHost + ":" + std::to_string(options_.listenPort) + ": " + ec.message();
  return !ec;
}

std::string Server::address() const {
  boost::system::error_code ec;
  // Asks the socket and not the options, so with port 0 the answer holds the port the system
  // picked.
  tcp::endpoint local = acceptor_.local_endpoint(ec);
  std::string host = local.address().to_string();
  if (local.address().is_v6()) host = "[" + host + "]";
  return host + ":" + std::to_string(local.port());
}

void Server::Accept() {
  // Chosen before the accept because the new socket is created on that loop's context. With three
  // loops the turns go 0, 1, 2, 0.
  EventLoop& loop = *loops_[nextLoop_++ % loops_.size()];
  acceptor_.async_accept(loop.context(), [this, &loop](boost::system::error_code ec, Socket socket) {
    // Closing the acceptor completes the waiting accept with an error; returning here keeps it
    // from starting another.
    if (stopping_) return;
    if (!ec) {
      auto session = std::make_shared<Session>(std::move(socket), loop, lobby_, options_);
      {
        std::lock_guard lock(sessionsMutex_);
        // Dead entries are swept only when the list stands at 128, 192 and so on, so most accepts
        // don't pay for a walk through it.
        if (sessions_.size() > 64 && sessions_.size() % 64 == 0)
          std::erase_if(sessions_, [](const std::weak_ptr<Session>& s) { return s.expired(); });
        sessions_.push_back(session);
      }
      session->Start();
    }
    // Out of descriptors and the like pass; the next accept may succeed.
    Accept();
  });
}

void Server::Stop() {
  if (stopping_) return;
  stopping_ = true;
  boost::system::error_code ignored;
  acceptor_.close(ignored);
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(sessionsMutex_);
    for (auto& weak : sessions_)
      if (auto s = weak.lock()) live.push_back(std::move(s));
  }
  for (auto& s : live) s->Shutdown();
  AwaitSessions(60);
}

void Server::AwaitSessions(int ticksLeft) {
  // Every 50 ms until the devices have had their close, at most three seconds.
  bool any = false;
  {
    std::lock_guard lock(sessionsMutex_);
    for (auto& weak : sessions_) any = any || !weak.expired();
  }
  if (!any || ticksLeft == 0) {
    // Stopping is what ends the other loops: their work guards would keep them waiting even with
    // no connection left.
    for (auto& loop : loops_) loop->context().stop();
    return;
  }
  stopTimer_.expires_after(std::chrono::milliseconds(50));
  stopTimer_.async_wait([this, ticksLeft](boost::system::error_code) { AwaitSessions(ticksLeft - 1); });
}

void Server::Run() {
  signals_.async_wait([this](boost::system::error_code ec, int) {
    if (!ec) asio::post(acceptor_.get_executor(), [this] { Stop(); });
  });
  // Posted, so the first accept starts on loop 0's thread once that loop runs, like the later
  // ones.
  asio::post(acceptor_.get_executor(), [this] { Accept(); });
  std::vector<std::thread> pool;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> busy;
  for (std::size_t i = 1; i < loops_.size(); ++i) {
    busy.push_back(asio::make_work_guard(loops_[i]->context()));  // a loop with no connection yet waits for one
    pool.emplace_back([this, i] { loops_[i]->Run(std::chrono::microseconds(options_.batchUs)); });
  }
  loops_[0]->Run(std::chrono::microseconds(options_.batchUs));
  for (auto& loop : loops_) loop->context().stop();
  // A std::thread destroyed while still joinable ends the process, so each is joined before pool
  // goes.
  for (auto& t : pool) t.join();
}

}  // namespace relay
