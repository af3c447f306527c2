#pragma once
// A WebSocket connection to the relay for native builds (the load tool, the
// tests, later the desktop game). Callbacks run on the executor it was made
// with; call its methods from that executor only.
//   WsClient c(executor, handlers);  // no callback runs once it is gone
//   c.Connect(url, "127.0.0.7");  // onOpen, then onMessage..., then onClose once
//   c.Send(text, /*binary=*/false);
//   c.Close();
#include <boost/asio/any_io_executor.hpp>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/link_socket.h"
#include "net/relay_protocol.h"

namespace online {

class WsClient {
 public:
  using Handlers = LinkSocket::Handlers;  // the same three as the link's connection

  WsClient(boost::asio::any_io_executor executor, Handlers handlers);
  ~WsClient();

  // `bindAddress` (may be empty) is the local address the socket binds to.
  void Connect(const WsUrl& url, const std::string& bindAddress = {});
  void Send(std::string data, bool binary);
  void Close();
  bool open() const;
  std::size_t queued() const;  // messages given to Send and not yet written

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace online
