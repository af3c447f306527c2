#include "relay/event_loop.h"

#include <sys/epoll.h>
#include <unistd.h>

#include <boost/asio/post.hpp>
#include <thread>

#include "relay/session.h"

namespace relay {

namespace asio = boost::asio;

namespace {
thread_local EventLoop* tCurrent = nullptr;
}

EventLoop::EventLoop(std::size_t index, std::vector<std::unique_ptr<EventLoop>>& all)
    : index_(index), all_(all), epoll_(epoll_create1(EPOLL_CLOEXEC)) {}

EventLoop::~EventLoop() {
  // Reads still waiting hold their connections: hand them back to the
  // context, whose end destroys them.
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (slots_[i].cork) slots_[i].cork->Abort();
  if (epoll_ >= 0) close(epoll_);
}

std::uint64_t EventLoop::Watch(Cork* cork, int fd) {
  if (!watching_ || epoll_ < 0) return 0;
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = std::uint32_t(slots_.size());
    slots_.emplace_back();
  }
  slots_[slot].cork = cork;
  std::uint64_t key = (std::uint64_t(slots_[slot].generation) << 32) | slot;
  // Edge-triggered: told once each time something new comes.
  epoll_event ev{};
  ev.events = EPOLLIN | EPOLLRDHUP | EPOLLET;
  ev.data.u64 = key;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev) != 0) {
    slots_[slot].cork = nullptr;
    freeSlots_.push_back(slot);
    return 0;
  }
  return key + (std::uint64_t(1) << 63);  // never 0
}

void EventLoop::Unwatch(std::uint64_t key) {
  if (key == 0) return;
  key &= ~(std::uint64_t(1) << 63);
  auto slot = std::uint32_t(key);
  if (slot >= slots_.size() || slots_[slot].generation != std::uint32_t(key >> 32)) return;
  // The socket leaves the set when it is closed; an event already taken for
  // it finds the generation moved on.
  slots_[slot].cork = nullptr;
  ++slots_[slot].generation;
  freeSlots_.push_back(slot);
}

std::size_t EventLoop::PollReads() {
  std::size_t told = 0;
  epoll_event events[256];
  int n;
  do {
    n = epoll_wait(epoll_, events, 256, 0);
    for (int i = 0; i < n; ++i) {
      std::uint64_t key = events[i].data.u64;
      auto slot = std::uint32_t(key);
      if (slot < slots_.size() && slots_[slot].cork && slots_[slot].generation == std::uint32_t(key >> 32)) {
        slots_[slot].cork->OnReadable();
        ++told;
      }
    }
  } while (n == 256);
  return told;
}

EventLoop* EventLoop::Current() { return tCurrent; }

void EventLoop::Run(std::chrono::microseconds batch) {
  tCurrent = this;
  outgoing_.resize(all_.size());
  if (batch.count() == 0) {
    context_.run();
  } else {
    // A busy loop takes what has come in one pass, then lets the next gather
    // for a moment instead of waking for each message: a wake-up costs about
    // as much as the message it brings. An idle loop sleeps until something comes.
    // Each pass first tells the connections whose sockets have something
    // (inside the context, as asio would); asio's own wait, which also sees
    // those sockets, wakes an idle loop.
    watching_ = epoll_ >= 0;
    std::size_t told = 0;
    auto pass = [this, &told] {
      asio::post(context_, [this, &told] { told = PollReads(); });
      std::size_t ran = context_.poll();
      return ran == 0 ? 0 : ran - 1 + told;
    };
    while (!context_.stopped()) {
      Clock::time_point start = Clock::now();
      if (pass() == 0) {
        if (context_.run_one() == 0) break;
        start = Clock::now();
        pass();
      }
      if (!context_.stopped()) std::this_thread::sleep_until(start + batch);
    }
  }
  tCurrent = nullptr;
}

void EventLoop::AtEndOfWakeUp() {
  // Posted behind what this wake-up brought, so it runs once they have all been handled.
  if (endPosted_) return;
  endPosted_ = true;
  asio::post(context_, [this] { EndOfWakeUp(); });
}

void EventLoop::Forward(const std::shared_ptr<Session>& to, EventLoop& toLoop, std::string_view data,
                        Clock::time_point due) {
  if (&toLoop == this) return to->Deliver(data, due);
  Parcel& p = outgoing_[toLoop.index_];
  p.items.push_back({to, nullptr, uint32_t(p.bytes.size()), uint32_t(data.size()), due, Kind::Message});
  p.bytes.append(data);
  AtEndOfWakeUp();
}

void EventLoop::Tell(const std::shared_ptr<Session>& to, EventLoop& toLoop, const std::shared_ptr<Room>& room,
                     bool paired) {
  Parcel& p = outgoing_[toLoop.index_];
  p.items.push_back({to, room, 0, 0, {}, paired ? Kind::Paired : Kind::Left});
  AtEndOfWakeUp();
}

void EventLoop::Written(std::shared_ptr<Session> s) {
  written_.push_back(std::move(s));
  AtEndOfWakeUp();
}

void EventLoop::EndOfWakeUp() {
  endPosted_ = false;
  for (std::size_t i = 0; i < outgoing_.size(); ++i)
    if (!outgoing_[i].items.empty()) all_[i]->Receive(outgoing_[i]);
  // Sending may end a session, which may write to others: take the list first.
  std::vector<std::shared_ptr<Session>> written;
  written.swap(written_);
  for (auto& s : written) s->Flush();
  written.clear();
  if (written_.empty()) written_.swap(written);  // keep the capacity
}

void EventLoop::Receive(Parcel& p) {
  bool post = false;
  {
    std::lock_guard lock(incomingMutex_);
    if (incoming_.items.empty()) {
      std::swap(incoming_, p);  // p takes back an empty parcel with room in it
    } else {
      auto base = uint32_t(incoming_.bytes.size());
      for (Item& it : p.items) {
        it.offset += base;
        incoming_.items.push_back(std::move(it));
      }
      incoming_.bytes.append(p.bytes);
    }
    post = !unpackPosted_;
    unpackPosted_ = true;
  }
  p.items.clear();
  p.bytes.clear();
  if (post) asio::post(context_, [this] { Unpack(); });
}

void EventLoop::Unpack() {
  {
    std::lock_guard lock(incomingMutex_);
    std::swap(incoming_, unpacking_);
    unpackPosted_ = false;
  }
  for (Item& it : unpacking_.items) {
    switch (it.kind) {
      case Kind::Message:
        it.to->Deliver(std::string_view(unpacking_.bytes).substr(it.offset, it.size), it.due);
        break;
      case Kind::Paired:
        it.to->OnPaired(it.room);
        break;
      case Kind::Left:
        it.to->OnPartnerLeft(it.room);
        break;
    }
  }
  unpacking_.items.clear();
  unpacking_.bytes.clear();
}

}  // namespace relay
