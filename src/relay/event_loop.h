#pragma once
// One thread's event loop and the connections on it. A message for a
// connection of the same loop is written into it at once; one for another
// loop joins that loop's parcel, handed over when this loop has handled the
// wake-up's messages, so a busy relay wakes a thread and takes its lock once
// a batch, not once a message. At the same point every connection written to
// sends what gathered for it (see cork.h).
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "relay/cork.h"

namespace relay {

class Session;
struct Room;

class EventLoop final : public ReadWatch {
 public:
  using Clock = std::chrono::steady_clock;

  EventLoop(std::size_t index, std::vector<std::unique_ptr<EventLoop>>& all);
  ~EventLoop();
  EventLoop(const EventLoop&) = delete;
  EventLoop& operator=(const EventLoop&) = delete;
  // With passes (batch > 0) the loop watches its connections' reads itself.
  bool watchesReads() const { return watching_; }
  std::uint64_t Watch(Cork* cork, int fd) override;
  void Unwatch(std::uint64_t key) override;
  boost::asio::io_context& context() { return context_; }
  void Run(std::chrono::microseconds batch);  // on its own thread, until the context stops
  // The loop of the calling thread (null off the relay's threads).
  static EventLoop* Current();

  // On this loop's thread: a game message for `to`, whose loop is `toLoop`.
  void Forward(const std::shared_ptr<Session>& to, EventLoop& toLoop, std::string_view data, Clock::time_point due);
  // On this loop's thread: the partner paired or left, after what was forwarded to it before.
  void Tell(const std::shared_ptr<Session>& to, EventLoop& toLoop, const std::shared_ptr<Room>& room, bool paired);
  // On this loop's thread: `s` has bytes to send at the end of the wake-up.
  void Written(std::shared_ptr<Session> s);

 private:
  enum class Kind : uint8_t { Message, Paired, Left };
  struct Item {
    std::shared_ptr<Session> to;
    std::shared_ptr<Room> room;  // Paired, Left
    uint32_t offset = 0, size = 0;
    Clock::time_point due;
    Kind kind = Kind::Message;
  };
  struct Parcel {
    std::vector<Item> items;
    std::string bytes;
  };

  std::size_t PollReads();  // tells every connection whose socket has something
  void AtEndOfWakeUp();
  void EndOfWakeUp();
  void Receive(Parcel& p);  // from another loop's thread
  void Unpack();

  std::size_t index_;
  std::vector<std::unique_ptr<EventLoop>>& all_;
  boost::asio::io_context context_{1};
  bool endPosted_ = false;
  std::vector<Parcel> outgoing_;  // by destination loop
  std::vector<std::shared_ptr<Session>> written_;
  std::mutex incomingMutex_;
  Parcel incoming_, unpacking_;
  bool unpackPosted_ = false;
  // The watched reads: an epoll set of this loop's own, keyed by slot and generation.
  struct Slot {
    Cork* cork = nullptr;
    std::uint32_t generation = 0;
  };
  int epoll_ = -1;
  bool watching_ = false;
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
};

}  // namespace relay
