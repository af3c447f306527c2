// The desktop's connection: the Beast client on an event loop of the link's
// own, run only by Poll().
#include <boost/asio/io_context.hpp>

#include "net/link_socket.h"
#include "net/ws_client.h"

namespace online {

namespace {

class NativeSocket : public LinkSocket {
 public:
  NativeSocket(boost::asio::any_io_executor executor, Handlers h) : client_(executor, std::move(h)) {}
  void Start(const WsUrl& url) { client_.Connect(url); }
  void Send(std::string data, bool binary) override { client_.Send(std::move(data), binary); }
  void Close() override { client_.Close(); }
  bool open() const override { return client_.open(); }

 private:
  WsClient client_;
};

class NativeNetwork : public LinkNetwork {
 public:
  std::unique_ptr<LinkSocket> Connect(const WsUrl& url, LinkSocket::Handlers handlers) override {
    auto s = std::make_unique<NativeSocket>(io_.get_executor(), std::move(handlers));
    s->Start(url);
    return s;
  }
  void Poll() override {
    io_.restart();  // a loop that ran out of work stays stopped otherwise
    io_.poll();
  }
  bool SpeaksTls() const override { return false; }

 private:
  boost::asio::io_context io_;
};

}  // namespace

std::unique_ptr<LinkNetwork> MakeLinkNetwork() { return std::make_unique<NativeNetwork>(); }

}  // namespace online
