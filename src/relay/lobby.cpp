#include "relay/lobby.h"

#include <sodium.h>

#include "relay/session.h"

namespace relay {

std::shared_ptr<Session> Room::Partner(const Session* me) {
  std::lock_guard lock(mutex);
  std::shared_ptr<Session> h = host.lock(), j = joiner.lock();
  if (h.get() == me) return j;
  if (j.get() == me) return h;
  return nullptr;
}

std::shared_ptr<Room> Lobby::Create(const std::shared_ptr<Session>& host) {
  auto room = std::make_shared<Room>();
  room->host = host;
  std::lock_guard lock(mutex_);
  if (rooms_.size() >= static_cast<std::size_t>(options_.maxRooms)) return nullptr;
  auto below = [](std::uint64_t n) { return static_cast<std::uint64_t>(randombytes_uniform(static_cast<std::uint32_t>(n))); };
  do {
    room->code = online::MakeCode(options_.shard, options_.shards, below);
  } while (rooms_.contains(room->code));
  rooms_.emplace(room->code, room);
  return room;
}

JoinOutcome Lobby::Join(const std::shared_ptr<Session>& joiner, std::string_view code, const std::string& addressKey,
                        std::shared_ptr<Room>* room, std::string* url) {
  auto now = JoinGuard::Clock::now();
  if (guard_.Refused(addressKey, now)) return JoinOutcome::Refused;
  std::optional<std::string> norm = online::NormalizeCode(code);
  if (norm && options_.shards > 1) {
    int shard = online::CodeShard(*norm, options_.shards);
    if (shard != options_.shard) {
      *url = options_.peers[static_cast<std::size_t>(shard)];
      return JoinOutcome::Redirect;
    }
  }
  std::shared_ptr<Session> host;
  {
    std::lock_guard lock(mutex_);
    auto it = norm ? rooms_.find(*norm) : rooms_.end();
    if (it == rooms_.end()) {
      guard_.Failed(addressKey, now);
      return JoinOutcome::NoSuchRoom;
    }
    std::lock_guard roomLock(it->second->mutex);
    host = it->second->host.lock();
    if (!host || !it->second->joiner.expired() || host == joiner) {
      guard_.Failed(addressKey, now);
      return JoinOutcome::Full;
    }
    it->second->joiner = joiner;
    *room = it->second;
  }
  host->Paired(*room);
  return JoinOutcome::Paired;
}

void Lobby::Leave(const std::shared_ptr<Room>& room, const Session* who) {
  std::shared_ptr<Session> partner = room->Partner(who);
  {
    std::lock_guard lock(mutex_);
    auto it = rooms_.find(room->code);
    if (it != rooms_.end() && it->second == room) rooms_.erase(it);
  }
  {
    std::lock_guard lock(room->mutex);
    room->host.reset();
    room->joiner.reset();
  }
  if (partner) partner->PartnerLeft(room);
}

std::size_t Lobby::rooms() {
  std::lock_guard lock(mutex_);
  return rooms_.size();
}

}  // namespace relay
