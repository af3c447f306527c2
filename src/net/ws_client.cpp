/*
 * Runs one plain WebSocket connection on Boost.Beast as a chain of asynchronous steps: resolve,
 * connect, handshake, then a read loop beside a write queue. Each completion starts the next step
 * or ends the connection through Fail and End. Pending operations hold a shared_ptr to Impl, so it
 * can outlive its WsClient until the last of them has completed. The flags have no lock and rely
 * on the executor running one handler at a time.
 */
#include "net/ws_client.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>

namespace online {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace ws = beast::websocket;
using tcp = asio::ip::tcp;

struct WsClient::Impl : std::enable_shared_from_this<Impl> {
  Impl(asio::any_io_executor ex, Handlers h) : resolver(ex), stream(ex), handlers(std::move(h)) {}

  tcp::resolver resolver;
  ws::stream<tcp::socket> stream;  // Close() ends a connect that hangs
  Handlers handlers;
  beast::flat_buffer buffer;
  // Text and whether it is binary. A write in progress points into the front entry; appending to a
  // deque leaves that entry where it is.
  std::deque<std::pair<std::string, bool>> queue;
  bool writing = false, isOpen = false, ended = false, closeWanted = false;
  WsUrl url;
  std::string bindAddress;

  void End(int code, const std::string& reason) {
    if (ended) return;
    // Set before the socket closes: a pending read or write then fails, and its own call to End
    // returns above, so onClose runs once.
    ended = true;
    isOpen = false;
    beast::error_code ignored;
    stream.next_layer().close(ignored);
    if (handlers.onClose) handlers.onClose(code, reason);
  }

  void Fail(const beast::error_code& ec) {
    // A close by the peer carries its code and reason; other errors are reported as abnormal with
    // the error's own words.
    if (ec == ws::error::closed) {
      ws::close_reason r = stream.reason();
      End(r.code, std::string(r.reason.c_str()));
    } else {
      End(ws::close_code::abnormal, ec.message());
    }
  }

  void Start() {
    auto self = shared_from_this();
    resolver.async_resolve(url.host, url.port, [self](beast::error_code ec, tcp::resolver::results_type results) {
      if (ec) return self->Fail(ec);
      self->ConnectTo(results);
    });
  }

  void ConnectTo(const tcp::resolver::results_type& results) {
    auto& socket = stream.next_layer();
    tcp::endpoint remote = *results.begin();
    beast::error_code ec;
    // Opened by hand because a bind has to come between open and connect. Port 0 below lets the
    // system pick the local port.
    socket.open(remote.protocol(), ec);
    if (!ec && !bindAddress.empty()) {
      asio::ip::address local = asio::ip::make_address(bindAddress, ec);
      if (!ec) socket.bind(tcp::endpoint(local, 0), ec);
    }
    if (ec) return Fail(ec);
    auto self = shared_from_this();
    socket.async_connect(remote, [self](beast::error_code ec) {
      if (ec) return self->Fail(ec);
      beast::error_code ignored;
      self->stream.next_layer().set_option(tcp::no_delay(true), ignored);
      self->Handshake();
    });
  }

  void Handshake() {
    auto self = shared_from_this();
    stream.set_option(ws::stream_base::timeout::suggested(beast::role_type::client));
    stream.read_message_max(64 * 1024);
    // ParseWsUrl took the brackets off an IPv6 host; they go back on here, so "::1" with port 80
    // becomes "[::1]:80".
    std::string host = url.host.find(':') != std::string::npos ? "[" + url.host + "]" : url.host;
    stream.async_handshake(host + ":" + url.port, url.target, [self](beast::error_code ec) {
      if (ec) return self->Fail(ec);
      // Set before onOpen, so a Send from that handler starts writing at once. The Write below
      // then serves whatever was queued earlier.
      self->isOpen = true;
      if (self->handlers.onOpen) self->handlers.onOpen();
      self->Read();
      self->Write();
    });
  }

  void Read() {
    auto self = shared_from_this();
    stream.async_read(buffer, [self](beast::error_code ec, std::size_t) {
      if (ec) return self->Fail(ec);
      std::string_view data(static_cast<const char*>(self->buffer.cdata().data()), self->buffer.size());
      bool binary = self->stream.got_binary();
      if (self->handlers.onMessage) self->handlers.onMessage(binary, data);
      // The view given to onMessage points into this buffer, so a handler that keeps the data must
      // copy it.
      self->buffer.consume(self->buffer.size());
      if (!self->ended) self->Read();
    });
  }

  void Write() {
    // Beast allows one write at a time; the flag also covers the close below, which waits until
    // the queue is empty.
    if (writing || !isOpen || ended) return;
    if (queue.empty()) {
      if (closeWanted) {
        writing = true;
        auto self = shared_from_this();
        stream.async_close(ws::close_code::normal, [self](beast::error_code) { self->writing = false; });
      }
      return;
    }
    writing = true;
    stream.binary(queue.front().second);
    auto self = shared_from_this();
    stream.async_write(asio::buffer(queue.front().first), [self](beast::error_code ec, std::size_t) {
      self->writing = false;
      if (ec) return self->Fail(ec);
      self->queue.pop_front();
      self->Write();
    });
  }
};

WsClient::WsClient(asio::any_io_executor executor, Handlers handlers)
    : impl_(std::make_shared<Impl>(executor, std::move(handlers))) {}

WsClient::~WsClient() {
  // Handlers are cleared first, so operations completing after this have nothing to call.
  impl_->handlers = {};
  impl_->ended = true;
  beast::error_code ignored;
  impl_->resolver.cancel();
  impl_->stream.next_layer().close(ignored);
}

void WsClient::Connect(const WsUrl& url, const std::string& bindAddress) {
  impl_->url = url;
  impl_->bindAddress = bindAddress;
  // Posted rather than called directly, so onClose runs after Connect has returned.
  if (url.tls) {
    // Native TLS comes with the game's own client; devices reach wss:// relays from the page.
    asio::post(impl_->stream.get_executor(), [impl = impl_] {
      impl->End(ws::close_code::abnormal, "wss:// is not supported by this client");
    });
    return;
  }
  impl_->Start();
}

void WsClient::Send(std::string data, bool binary) {
  if (impl_->ended || impl_->closeWanted) return;
  impl_->queue.emplace_back(std::move(data), binary);
  impl_->Write();
}

void WsClient::Close() {
  if (impl_->ended) return;
  impl_->closeWanted = true;
  // Before the handshake there is no WebSocket to close politely, so onClose runs inside this call
  // and queued messages are dropped.
  if (!impl_->isOpen) return impl_->End(ws::close_code::normal, "closed before it opened");
  impl_->Write();
}

std::size_t WsClient::queued() const { return impl_->queue.size(); }

bool WsClient::open() const { return impl_->isOpen && !impl_->ended; }

}  // namespace online
