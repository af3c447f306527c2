#pragma once
// The layer under a connection's WebSocket stream: reads go straight to the
// socket; writes only gather bytes, framed by Beast, and the session sends
// what has gathered with one write when its event loop has handled the
// wake-up's messages (Flush). On loopback and on a busy relay a socket write
// costs more than all else of a forwarded message, and a device that is sent
// several messages in one wake-up gets them in one.
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/websocket/teardown.hpp>
#include <sys/socket.h>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <cstddef>
#include <cstring>
#include <new>
#include <type_traits>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace relay {

using Executor = boost::asio::io_context::executor_type;
using Socket = boost::asio::basic_stream_socket<boost::asio::ip::tcp, Executor>;

class Cork;

// Where a Cork can leave the watch for its socket's readiness: an event loop
// that polls one epoll set of its own each pass, so a read that found the
// socket empty costs no system call to wait again (asio's wait re-arms its
// epoll entry every time). Keys are the watcher's; 0 is none.
class ReadWatch {
 public:
  virtual std::uint64_t Watch(Cork* cork, int fd) = 0;
  virtual void Unwatch(std::uint64_t key) = 0;

 protected:
  ~ReadWatch() = default;
};

class Cork {
 public:
  using executor_type = Executor;
  using next_layer_type = Socket;
  using lowest_layer_type = Socket;

  explicit Cork(Socket socket) : socket_(std::move(socket)) {}
  ~Cork() {
    if (watch_) watch_->Unwatch(watchKey_);
  }
  Cork(const Cork&) = delete;
  Cork& operator=(const Cork&) = delete;

  // From now on an empty socket is waited for by `watch` (see ReadWatch);
  // false, and nothing changes, when it cannot take the socket.
  bool WatchReads(ReadWatch& watch) {
    boost::beast::error_code ec;
    socket_.non_blocking(true, ec);
    if (ec) return false;
    watchKey_ = watch.Watch(this, socket_.native_handle());
    if (watchKey_ != 0) watch_ = &watch;
    return watch_ != nullptr;
  }
  // The watcher's word: the socket has something (or has closed).
  void OnReadable() {
    if (!pending_) {
      drained_ = false;
      return;
    }
    pending_->Read(*this);
  }
  // The socket is closing: a read still waiting ends with operation_aborted.
  void Abort() {
    if (watch_) watch_->Unwatch(std::exchange(watchKey_, 0)), watch_ = nullptr;
    if (pending_) pending_->Abort(*this);
  }

  executor_type get_executor() noexcept { return socket_.get_executor(); }
  Socket& next_layer() { return socket_; }
  Socket& lowest_layer() { return socket_; }

  // `gathered` runs when bytes wait where there were none: the owner arranges
  // a Flush. `sent(ec)` runs when all that waited is written, or on an error.
  void OnEvents(std::function<void()> gathered, std::function<void(boost::beast::error_code)> sent) {
    onGathered_ = std::move(gathered);
    onSent_ = std::move(sent);
  }
  std::size_t waiting() const { return gathered_.size() + sending_.size(); }

  // For the load tool: every read also takes the kernel's time of arrival of
  // what it read (the latest segment's, CLOCK_REALTIME), so a message's time
  // through the relay ends when it reached the socket, not when the tool got
  // round to it.
  void TakeArrivalTimes() {
    int on = 1;
    takeTimes_ = setsockopt(socket_.native_handle(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0;
  }
  // Of the last read; 0 when unknown.
  std::int64_t arrivalNs() const { return arrivalNs_; }

  // Writes what has gathered, and what gathers meanwhile, one write at a time.
  // `keep` holds the owner while a write is out.
  void Flush(std::shared_ptr<void> keep) {
    if (!sending_.empty() || gathered_.empty()) return;
    // Nearly always the socket takes it all at once: one system call, no
    // waiting operation and no handler. Only what it does not take waits.
    ssize_t n = ::send(socket_.native_handle(), gathered_.data(), gathered_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      gathered_.clear();
      return Sent(boost::beast::error_code(errno, boost::system::system_category()));
    }
    if (n == ssize_t(gathered_.size())) {
      gathered_.clear();
      return Sent({});
    }
    if (n > 0) gathered_.erase(0, std::size_t(n));
    sending_.swap(gathered_);
    boost::asio::async_write(socket_, boost::asio::buffer(sending_),
                             [this, keep = std::move(keep)](boost::beast::error_code ec, std::size_t) mutable {
                               sending_.clear();
                               if (!ec && !gathered_.empty()) return Flush(std::move(keep));
                               Sent(ec);
                             });
  }
  // Runs `f` once nothing waits (at once if nothing does).
  void WhenDrained(std::function<void()> f) {
    if (waiting() == 0) return f();
    whenDrained_.push_back(std::move(f));
    if (onGathered_ && sending_.empty()) onGathered_();
  }

  template <class Buffers>
  std::size_t read_some(const Buffers& b) { return socket_.read_some(b); }
  template <class Buffers>
  std::size_t read_some(const Buffers& b, boost::beast::error_code& ec) { return socket_.read_some(b, ec); }
  // A read that came back short emptied the socket: the next one waits for
  // more to arrive instead of trying first, which would cost a system call
  // that finds nothing, once a message. (The loop is single-threaded, so
  // what arrives meanwhile wakes the wait: the readiness is seen at the
  // loop's next poll, after the wait is set.)
  template <class Buffers, class Handler>
  void async_read_some(const Buffers& b, Handler&& h) {
    if (!drained_ && takeTimes_) {
      boost::beast::error_code ec;
      std::size_t n = Receive(b, ec);
      if (ec != boost::asio::error::would_block) {
        drained_ = !ec && n < boost::asio::buffer_size(b);
        boost::asio::post(socket_.get_executor(), [h = std::forward<Handler>(h), ec, n]() mutable { h(ec, n); });
        return;
      }
      drained_ = true;
    }
    if (watch_) return WatchedRead(b, std::forward<Handler>(h));
    if (!drained_) {
      socket_.async_read_some(b, [this, b, h = std::forward<Handler>(h)](boost::beast::error_code ec,
                                                                        std::size_t n) mutable {
        drained_ = !ec && n < boost::asio::buffer_size(b);
        h(ec, n);
      });
      return;
    }
    socket_.async_wait(Socket::wait_read, [this, b, h = std::forward<Handler>(h)](boost::beast::error_code ec) mutable {
      drained_ = false;
      if (ec) return h(ec, std::size_t(0));
      if (!socket_.non_blocking()) socket_.non_blocking(true, ec);
      std::size_t n = ec ? 0 : takeTimes_ ? Receive(b, ec) : socket_.read_some(b, ec);
      if (ec == boost::asio::error::would_block) return async_read_some(b, std::move(h));  // woken for nothing
      drained_ = !ec && n < boost::asio::buffer_size(b);
      h(ec, n);
    });
  }

  template <class Buffers>
  std::size_t write_some(const Buffers& b) {
    return Gather(b);
  }
  template <class Buffers>
  std::size_t write_some(const Buffers& b, boost::beast::error_code& ec) {
    ec = {};
    return Gather(b);
  }
  // Beast's own writes (the handshake's answer, close and pong frames) gather too.
  template <class Buffers, class Handler>
  void async_write_some(const Buffers& b, Handler&& h) {
    std::size_t n = Gather(b);
    boost::asio::post(socket_.get_executor(),
                      [h = std::forward<Handler>(h), n]() mutable { h(boost::beast::error_code{}, n); });
  }

 private:
  // A read waiting for the watcher, kept in the Cork's own room (the stream
  // has one read out at a time, of one type): no allocation a message.
  struct Pending {
    virtual void Read(Cork& c) = 0;
    virtual void Abort(Cork& c) = 0;

   protected:
    ~Pending() = default;
  };
  template <class Buffers, class Handler>
  struct PendingRead final : Pending {
    PendingRead(const Buffers& b, Handler&& h) : buffers(b), handler(std::move(h)) {}
    void Read(Cork& c) override {
      boost::beast::error_code ec;
      std::size_t n = c.socket_.read_some(buffers, ec);
      if (ec == boost::asio::error::would_block) return;  // woken for nothing: keep waiting
      c.drained_ = !ec && n < boost::asio::buffer_size(buffers);
      Finish(c, ec, n);
    }
    void Abort(Cork& c) override {
      Handler h = std::move(handler);
      c.ClearPending(this);
      boost::asio::post(c.socket_.get_executor(),
                        [h = std::move(h)]() mutable { h(boost::asio::error::operation_aborted, std::size_t(0)); });
    }
    void Finish(Cork& c, boost::beast::error_code ec, std::size_t n) {
      Handler h = std::move(handler);
      c.ClearPending(this);
      h(ec, n);
    }
    Buffers buffers;
    Handler handler;
  };
  template <class P>
  void ClearPending(P* p) {
    pending_ = nullptr;
    p->~P();
  }

  template <class Buffers, class Handler>
  void WatchedRead(const Buffers& b, Handler&& h) {
    using P = PendingRead<Buffers, std::decay_t<Handler>>;
    if (!drained_) {
      // More may be there already: try now (completing through the loop, never inside this call).
      boost::beast::error_code ec;
      std::size_t n = socket_.read_some(b, ec);
      if (ec != boost::asio::error::would_block) {
        drained_ = !ec && n < boost::asio::buffer_size(b);
        boost::asio::post(socket_.get_executor(), [h = std::forward<Handler>(h), ec, n]() mutable { h(ec, n); });
        return;
      }
      drained_ = true;
    }
    static_assert(sizeof(P) <= sizeof(pendingRoom_), "the read's handler outgrew the room kept for it");
    static_assert(alignof(P) <= alignof(std::max_align_t));
    pending_ = new (pendingRoom_) P(b, std::forward<Handler>(h));
  }

  void Sent(boost::beast::error_code ec) {
    auto drained = std::move(whenDrained_);
    whenDrained_.clear();
    if (onSent_) onSent_(ec);
    for (auto& f : drained) f();
  }

  template <class Buffers>
  std::size_t Receive(const Buffers& b, boost::beast::error_code& ec) {
    iovec parts[8];
    std::size_t count = 0;
    for (auto it = boost::asio::buffer_sequence_begin(b); it != boost::asio::buffer_sequence_end(b) && count < 8; ++it) {
      boost::asio::mutable_buffer piece(*it);
      parts[count++] = {piece.data(), piece.size()};
    }
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
    msghdr m{};
    m.msg_iov = parts;
    m.msg_iovlen = count;
    m.msg_control = control;
    m.msg_controllen = sizeof control;
    ssize_t n = ::recvmsg(socket_.native_handle(), &m, MSG_DONTWAIT);
    if (n < 0) {
      ec = (errno == EAGAIN || errno == EWOULDBLOCK) ? boost::beast::error_code(boost::asio::error::would_block)
                                                     : boost::beast::error_code(errno, boost::system::system_category());
      return 0;
    }
    ec = n == 0 ? boost::beast::error_code(boost::asio::error::eof) : boost::beast::error_code{};
    arrivalNs_ = 0;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c))
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
        timespec t;
        std::memcpy(&t, CMSG_DATA(c), sizeof t);
        arrivalNs_ = std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
      }
    return std::size_t(n);
  }

  template <class Buffers>
  std::size_t Gather(const Buffers& b) {
    bool was = gathered_.empty();
    std::size_t n = 0;
    for (auto it = boost::asio::buffer_sequence_begin(b); it != boost::asio::buffer_sequence_end(b); ++it) {
      boost::asio::const_buffer piece(*it);
      gathered_.append(static_cast<const char*>(piece.data()), piece.size());
      n += piece.size();
    }
    if (was && n > 0 && onGathered_) onGathered_();
    return n;
  }

  Socket socket_;
  std::string gathered_, sending_;
  bool drained_ = false, takeTimes_ = false;
  ReadWatch* watch_ = nullptr;
  std::uint64_t watchKey_ = 0;
  Pending* pending_ = nullptr;
  alignas(std::max_align_t) unsigned char pendingRoom_[512];
  std::int64_t arrivalNs_ = 0;
  std::function<void()> onGathered_;
  std::function<void(boost::beast::error_code)> onSent_;
  std::vector<std::function<void()>> whenDrained_;
};

// Closing: the socket's own teardown, once the close frame has gone out.
template <class Handler>
void async_teardown(boost::beast::role_type role, Cork& cork, Handler&& handler) {
  auto h = std::make_shared<std::decay_t<Handler>>(std::forward<Handler>(handler));
  cork.WhenDrained([role, &cork, h] { boost::beast::websocket::async_teardown(role, cork.next_layer(), std::move(*h)); });
}
inline void teardown(boost::beast::role_type role, Cork& cork, boost::beast::error_code& ec) {
  boost::beast::websocket::teardown(role, cork.next_layer(), ec);
}

}  // namespace relay
