// The browser's connection: the page's WebSocket through emscripten's
// WebSocket API (under Node, npm's ws in a worker stands in for it;
// web/node_ws.js). The browser calls back from its own event loop; what it
// tells waits in a queue for Poll(), so the game sees it on its own turn.
#include <emscripten/em_asm.h>
#include <emscripten/websocket.h>

#include <cstring>
#include <deque>
#include <vector>

#include "net/link_socket.h"

namespace online {

namespace {

constexpr unsigned short kAbnormalClose = 1006;

struct Happening {
  enum class Kind { Open, Message, Close } kind;
  bool binary = false;
  int code = 0;
  std::string data;  // the message, or the close's reason
};

class WebNetwork;

class WebSocketLink : public LinkSocket {
 public:
  WebSocketLink(WebNetwork* net, const WsUrl& url, Handlers h);
  ~WebSocketLink() override;
  void Send(std::string data, bool binary) override;
  void Close() override;
  bool open() const override { return jsOpen_ && !closed_; }

  // Delivers what waits, one at a time; false once nothing is left.
  bool DeliverOne();

 private:
  void SendNow(const std::string& data, bool binary);
  static EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* self);
  static EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* self);
  static EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* self);

  WebNetwork* net_;
  Handlers handlers_;
  EMSCRIPTEN_WEBSOCKET_T socket_ = 0;
  std::deque<Happening> waiting_;
  std::deque<std::pair<std::string, bool>> unsent_;  // given before the socket opened
  bool jsOpen_ = false, closed_ = false, closeWanted_ = false;
};

class WebNetwork : public LinkNetwork {
 public:
  std::unique_ptr<LinkSocket> Connect(const WsUrl& url, LinkSocket::Handlers handlers) override {
    return std::make_unique<WebSocketLink>(this, url, std::move(handlers));
  }
  void Poll() override {
    // Under Node the sockets' news waits in a thread of its own until taken (web/node_ws.js).
    EM_ASM({ if (Module.zorboPumpSockets) Module.zorboPumpSockets(); });
    // A handler may end or open sockets: look each one up again after every event.
    for (bool more = true; more;) {
      more = false;
      for (size_t i = 0; i < live_.size(); ++i)
        if (live_[i]->DeliverOne()) {
          more = true;
          break;
        }
    }
  }
  bool SpeaksTls() const override { return true; }

  void Add(WebSocketLink* s) { live_.push_back(s); }
  void Remove(WebSocketLink* s) { std::erase(live_, s); }

 private:
  std::vector<WebSocketLink*> live_;
};

std::string UrlText(const WsUrl& u) {
  std::string host = u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host;
  return (u.tls ? "wss://" : "ws://") + host + ":" + u.port + u.target;
}

WebSocketLink::WebSocketLink(WebNetwork* net, const WsUrl& url, Handlers h) : net_(net), handlers_(std::move(h)) {
  net_->Add(this);
  std::string text = UrlText(url);
  EmscriptenWebSocketCreateAttributes attrs;
  emscripten_websocket_init_create_attributes(&attrs);
  attrs.url = text.c_str();
  socket_ = emscripten_websocket_new(&attrs);
  if (socket_ <= 0) {
    socket_ = 0;
    closed_ = true;
    waiting_.push_back({Happening::Kind::Close, false, kAbnormalClose,
                        emscripten_websocket_is_supported() ? "the address " + text + " was refused"
                                                            : "this build has no WebSocket"});
    return;
  }
  emscripten_websocket_set_onopen_callback(socket_, this, OnOpen);
  emscripten_websocket_set_onmessage_callback(socket_, this, OnMessage);
  emscripten_websocket_set_onclose_callback(socket_, this, OnClose);
}

WebSocketLink::~WebSocketLink() {
  net_->Remove(this);
  if (!socket_) return;
  if (!closed_) emscripten_websocket_close(socket_, 1000, nullptr);
  emscripten_websocket_delete(socket_);  // no callback reaches this object any more
}

EM_BOOL WebSocketLink::OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* p) {
  auto* self = static_cast<WebSocketLink*>(p);
  self->jsOpen_ = true;
  if (self->closeWanted_) {
    emscripten_websocket_close(self->socket_, 1000, nullptr);
    return EM_TRUE;
  }
  for (auto& [data, binary] : self->unsent_) self->SendNow(data, binary);
  self->unsent_.clear();
  self->waiting_.push_back({Happening::Kind::Open, false, 0, {}});
  return EM_TRUE;
}

EM_BOOL WebSocketLink::OnMessage(int, const EmscriptenWebSocketMessageEvent* e, void* p) {
  auto* self = static_cast<WebSocketLink*>(p);
  if (self->closed_) return EM_TRUE;
  const char* bytes = reinterpret_cast<const char*>(e->data);
  // A text message arrives with a NUL after it, counted in numBytes.
  size_t n = e->isText && e->numBytes > 0 ? e->numBytes - 1 : e->numBytes;
  self->waiting_.push_back({Happening::Kind::Message, !e->isText, 0, std::string(bytes, n)});
  return EM_TRUE;
}

EM_BOOL WebSocketLink::OnClose(int, const EmscriptenWebSocketCloseEvent* e, void* p) {
  auto* self = static_cast<WebSocketLink*>(p);
  if (self->closed_) return EM_TRUE;
  self->closed_ = true;
  std::string reason(e->reason, strnlen(e->reason, sizeof e->reason));
  // The browser tells a connection that never opened only by its code.
  if (reason.empty() && !self->jsOpen_) reason = "no answer";
  self->waiting_.push_back({Happening::Kind::Close, false, e->code, std::move(reason)});
  return EM_TRUE;
}

bool WebSocketLink::DeliverOne() {
  if (waiting_.empty()) return false;
  Happening h = std::move(waiting_.front());
  waiting_.pop_front();
  // The handler may destroy this object: touch nothing of it afterwards.
  switch (h.kind) {
    case Happening::Kind::Open:
      if (handlers_.onOpen) handlers_.onOpen();
      break;
    case Happening::Kind::Message:
      if (handlers_.onMessage) handlers_.onMessage(h.binary, h.data);
      break;
    case Happening::Kind::Close:
      if (auto onClose = handlers_.onClose) onClose(h.code, h.data);
      break;
  }
  return true;
}

void WebSocketLink::SendNow(const std::string& data, bool binary) {
  if (binary)
    emscripten_websocket_send_binary(socket_, const_cast<char*>(data.data()), uint32_t(data.size()));
  else
    emscripten_websocket_send_utf8_text(socket_, data.c_str());
}

void WebSocketLink::Send(std::string data, bool binary) {
  if (closed_ || closeWanted_) return;
  if (jsOpen_)
    SendNow(data, binary);
  else
    unsent_.emplace_back(std::move(data), binary);
}

void WebSocketLink::Close() {
  if (closed_ || closeWanted_) return;
  closeWanted_ = true;
  // A socket still connecting closes once it opens (closing it then would be an error of the page).
  if (jsOpen_) emscripten_websocket_close(socket_, 1000, nullptr);
}

}  // namespace

std::unique_ptr<LinkNetwork> MakeLinkNetwork() { return std::make_unique<WebNetwork>(); }

}  // namespace online
