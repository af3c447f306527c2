#pragma once
// A relay started as its own process on 127.0.0.1 and devices that talk to it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/io_context.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/relay_protocol.h"
#include "net/ws_client.h"

extern char** environ;

namespace relay_test {

using namespace std::chrono_literals;

// Runs `binary args...`; the first line of its stdout is kept.
class Process {
 public:
  Process(const std::string& binary, const std::vector<std::string>& args) {
    int out[2], err[2];
    if (pipe(out) != 0 || pipe(err) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, err[0]);
    std::vector<std::string> all{binary};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    out_ = out[0];
    err_ = err[0];
  }
  ~Process() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (err_ >= 0) close(err_);
  }
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // The next line of stdout, or nullopt after `timeout`.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = 15s) { return ReadLineFrom(out_, outBuf_, timeout); }
  // Everything the process wrote on stdout and stderr until it ended.
  std::string RestOfStdout() { return Drain(out_, outBuf_); }
  std::string Stderr() { return Drain(err_, errBuf_); }

  void Signal(int sig) { kill(pid_, sig); }
  // The exit code, or -1 if it did not end within `timeout` or died of a signal.
  int Wait(std::chrono::milliseconds timeout = 20s) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!status_) {
      int st = 0;
      pid_t r = waitpid(pid_, &st, WNOHANG);
      if (r == pid_) {
        status_ = st;
        break;
      }
      if (std::chrono::steady_clock::now() > until) return -1;
      usleep(10000);
    }
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
  }
  pid_t pid() const { return pid_; }

 private:
  static std::optional<std::string> ReadLineFrom(int fd, std::string& buf, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
      std::size_t nl = buf.find('\n');
      if (nl != std::string::npos) {
        std::string line = buf.substr(0, nl);
        buf.erase(0, nl + 1);
        return line;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[4096];
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) return std::nullopt;
      buf.append(chunk, static_cast<std::size_t>(n));
    }
  }
  static std::string Drain(int fd, std::string& buf) {
    // Never blocks on a process still running: what has come so far.
    char chunk[4096];
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 100) > 0) {
      ssize_t n = read(fd, chunk, sizeof chunk);
      if (n <= 0) break;
      buf.append(chunk, static_cast<std::size_t>(n));
    }
    std::string all = buf;
    buf.clear();
    return all;
  }

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::string outBuf_, errBuf_;
  std::optional<int> status_;
};

// zorbo-relay on 127.0.0.1, a port of its own choosing.
class Relay {
 public:
  explicit Relay(std::vector<std::string> args = {}) {
    args.insert(args.begin(), {"--listen", "127.0.0.1:0"});
    process_.emplace(ZORBO_RELAY_BINARY, args);
    std::optional<std::string> line = process_->ReadLine();
    const std::string prefix = "listening on 127.0.0.1:";
    if (line && line->starts_with(prefix)) port_ = line->substr(prefix.size());
  }
  bool up() const { return !port_.empty(); }
  std::string url() const { return "ws://127.0.0.1:" + port_ + "/"; }
  Process& process() { return *process_; }

 private:
  std::optional<Process> process_;
  std::string port_;
};

struct Event {
  enum Kind { Text, Binary, Closed, Timeout } kind = Timeout;
  std::string data;  // Closed: the close reason
  int closeCode = 0;
};

// One device: a WebSocket whose events are read one at a time, with a timeout.
class Device {
 public:
  Device() = default;
  Device(const Device&) = delete;

  bool Connect(const std::string& url, const std::string& from = "127.0.0.1") {
    online::WsClient::Handlers h;
    h.onOpen = [this] { opened_ = true; };
    h.onMessage = [this](bool binary, std::string_view data) {
      events_.push_back({binary ? Event::Binary : Event::Text, std::string(data), 0});
    };
    h.onClose = [this](int code, const std::string& reason) { events_.push_back({Event::Closed, reason, code}); };
    link_.emplace(ioc_.get_executor(), std::move(h));
    link_->Connect(*online::ParseWsUrl(url), from);
    RunUntil([this] { return opened_ || !events_.empty(); }, 10s);
    return opened_;
  }
  void Send(const std::string& text) { link_->Send(text, false); Flush(); }
  void SendBinary(const std::string& data) { link_->Send(data, true); Flush(); }
  void Close() {
    link_->Close();
    RunUntil([this] { return closed(); }, 5s);
  }
  bool closed() const {
    for (const Event& e : events_)
      if (e.kind == Event::Closed) return true;
    return false;
  }

  Event Next(std::chrono::milliseconds timeout = 10s) {
    RunUntil([this] { return !events_.empty(); }, timeout);
    if (events_.empty()) return {};
    Event e = events_.front();
    if (e.kind != Event::Closed) events_.pop_front();  // a close stays the last word
    return e;
  }
  // The next text line, or a description of what came instead.
  std::string NextText(std::chrono::milliseconds timeout = 10s) {
    Event e = Next(timeout);
    switch (e.kind) {
      case Event::Text: return e.data;
      case Event::Binary: return "<binary " + std::to_string(e.data.size()) + ">";
      case Event::Closed: return "<closed " + std::to_string(e.closeCode) + " " + e.data + ">";
      case Event::Timeout: return "<timeout>";
    }
    return {};
  }

  // hello, then a room of its own; returns the code ("" on failure).
  std::string Host(const std::string& url, const std::string& from = "127.0.0.1") {
    if (!Connect(url, from)) return {};
    Send(online::HelloLine());
    if (NextText() != online::WelcomeLine()) return {};
    Send("create");
    std::string room = NextText();
    return room.starts_with("room ") ? room.substr(5) : std::string();
  }
  // hello, then join; returns the relay's answer to the join.
  std::string Join(const std::string& url, const std::string& code, const std::string& from = "127.0.0.1") {
    if (!Connect(url, from)) return "<no connection>";
    Send(online::HelloLine());
    std::string welcome = NextText();
    if (welcome != online::WelcomeLine()) return welcome;
    Send("join " + code);
    return NextText();
  }

  void Pump(std::chrono::milliseconds d) { RunUntil([] { return false; }, d); }

 private:
  template <class Done>
  void RunUntil(Done done, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!done() && std::chrono::steady_clock::now() < until) {
      ioc_.restart();
      if (ioc_.run_one_for(std::chrono::milliseconds(20)) == 0 && ioc_.stopped())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // nothing pending at all
    }
  }
  void Flush() {
    ioc_.restart();
    ioc_.poll();
  }

  boost::asio::io_context ioc_;
  std::optional<online::WsClient> link_;
  std::deque<Event> events_;
  bool opened_ = false;
};

// A host and a joiner paired in a fresh room of `relay`.
struct Pair {
  Device host, joiner;
  std::string code;
  bool ok = false;
  Pair(const std::string& url, const std::string& hostFrom = "127.0.0.1", const std::string& joinFrom = "127.0.0.1") {
    code = host.Host(url, hostFrom);
    ok = !code.empty() && joiner.Join(url, code, joinFrom) == online::PairedLine(false) &&
         host.NextText() == online::PairedLine(true);
  }
  // A message each way arrives whole.
  bool Forwards(const std::string& payload = "input 42") {
    host.SendBinary(payload);
    joiner.SendBinary(payload + "!");
    Event a = joiner.Next(), b = host.Next();
    return a.kind == Event::Binary && a.data == payload && b.kind == Event::Binary && b.data == payload + "!";
  }
};

}  // namespace relay_test
