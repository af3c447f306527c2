#pragma once
// The connection under an OnlineLink, one per build: Boost.Beast on the
// desktop, the page's WebSocket in the browser (and `ws` from npm in Node).
// Nothing runs behind the caller's back: a socket's handlers run only inside
// its network's Poll(), on the caller's thread.
//   auto net = MakeLinkNetwork();
//   auto s = net->Connect(url, handlers);  // onOpen, onMessage..., onClose once
//   s->Send(text, /*binary=*/false);       // kept until the socket is open
//   net->Poll();                           // once a frame; never blocks
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/relay_protocol.h"

namespace online {

class LinkSocket {
 public:
  struct Handlers {
    std::function<void()> onOpen;
    std::function<void(bool binary, std::string_view data)> onMessage;
    // Why the connection ended: the close frame's reason, or the error's words.
    std::function<void(int closeCode, const std::string& reason)> onClose;
  };
  virtual ~LinkSocket() = default;  // no handler runs once it is gone
  virtual void Send(std::string data, bool binary) = 0;
  virtual void Close() = 0;
  virtual bool open() const = 0;
};

class LinkNetwork {
 public:
  virtual ~LinkNetwork() = default;  // its sockets go first
  virtual std::unique_ptr<LinkSocket> Connect(const WsUrl& url, LinkSocket::Handlers handlers) = 0;
  virtual void Poll() = 0;
  virtual bool SpeaksTls() const = 0;  // wss:// as well as ws://
};

std::unique_ptr<LinkNetwork> MakeLinkNetwork();

}  // namespace online
