#pragma once
// One simulated device of the load tool: a WebSocket client on a worker's
// event loop, lean where the tool spends most: a message is framed by Beast
// straight into the socket's gathered bytes (cork.h), no copy, queue or
// allocation of its own, and a worker's tick of messages leaves in one write
// a device. The tool runs thousands of them beside the relay on one machine.
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "relay/cork.h"

class LoadClient : public std::enable_shared_from_this<LoadClient> {
 public:
  struct Handlers {
    std::function<void()> onOpen;
    std::function<void(bool binary, std::string_view data)> onMessage;
    std::function<void(const std::string& why)> onClose;
  };

  LoadClient(boost::asio::io_context& ioc, Handlers handlers)
      : ws_(relay::Socket(ioc.get_executor())), handlers_(std::move(handlers)) {}

  void Connect(const boost::asio::ip::tcp::endpoint& relay, const std::string& hostHeader, const std::string& target,
               const std::string& bindAddress) {
    auto self = shared_from_this();
    ws_.next_layer().OnEvents(
        [this] {
          // Sent once the handlers of this wake-up have written.
          if (sendingNow_) return;
          boost::asio::post(ws_.get_executor(), [this, self = shared_from_this()] {
            if (!ended_) ws_.next_layer().Flush(self);
          });
        },
        [this](boost::beast::error_code ec) {
          if (ec) End(ec.message());
        });
    relay::Socket& s = ws_.next_layer().next_layer();
    boost::beast::error_code ec;
    s.open(relay.protocol(), ec);
    if (!ec) s.bind({boost::asio::ip::make_address(bindAddress, ec), 0}, ec);
    if (ec) return Later(ec.message());
    s.async_connect(relay, [this, self, hostHeader, target](boost::beast::error_code ec) {
      if (ec) return End(ec.message());
      boost::beast::error_code ignored;
      ws_.next_layer().next_layer().set_option(boost::asio::ip::tcp::no_delay(true), ignored);
      ws_.next_layer().TakeArrivalTimes();
      ws_.read_message_max(64 * 1024);
      ws_.async_handshake(hostHeader, target, [this, self](boost::beast::error_code ec) {
        if (ec) return End(ec.message());
        open_ = true;
        if (handlers_.onOpen) handlers_.onOpen();
        Read();
      });
    });
  }

  void Send(std::string_view data, bool binary) {
    if (!open_ || ended_) return;
    boost::beast::error_code ec;
    ws_.binary(binary);
    ws_.write(boost::asio::buffer(data.data(), data.size()), ec);
    if (ec) End(ec.message());
  }
  // Sends at once (when nothing is still on its way), so the time written into
  // the message is the time it leaves.
  void SendNow(std::string_view data, bool binary) {
    sendingNow_ = true;
    Send(data, binary);
    sendingNow_ = false;
    if (!ended_) ws_.next_layer().Flush(shared_from_this());
  }
  // The kernel's time of arrival of the last read (CLOCK_REALTIME ns), 0 when unknown.
  std::int64_t arrivalNs() const { return ws_.next_layer().arrivalNs(); }

  void Close() {
    handlers_ = {};
    End("closed");
  }
  bool open() const { return open_ && !ended_; }
  std::size_t waitingBytes() const { return ws_.next_layer().waiting(); }

 private:
  void Read() {
    auto self = shared_from_this();
    ws_.async_read(buffer_, [this, self](boost::beast::error_code ec, std::size_t) {
      if (ec) return End(ec == boost::beast::websocket::error::closed ? std::string(ws_.reason().reason.c_str())
                                                                        : ec.message());
      if (handlers_.onMessage)
        handlers_.onMessage(ws_.got_binary(),
                            std::string_view(static_cast<const char*>(buffer_.cdata().data()), buffer_.size()));
      buffer_.consume(buffer_.size());
      if (!ended_) Read();
    });
  }
  void Later(const std::string& why) {
    auto self = shared_from_this();
    boost::asio::post(ws_.get_executor(), [this, self, why] { End(why); });
  }
  void End(const std::string& why) {
    if (ended_) return;
    ended_ = true;
    boost::beast::error_code ignored;
    ws_.next_layer().next_layer().close(ignored);
    if (handlers_.onClose) handlers_.onClose(why);
  }

  boost::beast::websocket::stream<relay::Cork> ws_;
  Handlers handlers_;
  boost::beast::flat_buffer buffer_;
  bool open_ = false, ended_ = false, sendingNow_ = false;
};
