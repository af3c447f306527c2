#pragma once
// The rooms of one relay: codes given out, two devices paired per room, the
// room ended when either leaves. Rooms never span relays: a code of another
// shard is answered with that shard's URL. Safe to call from any thread.
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "relay/join_guard.h"
#include "relay/relay_options.h"

namespace relay {

class Session;

struct Room {
  std::string code;
  std::mutex mutex;  // guards the two below
  std::weak_ptr<Session> host, joiner;

  std::shared_ptr<Session> Partner(const Session* me);
};

enum class JoinOutcome { Paired, Redirect, NoSuchRoom, Full, Refused };

class Lobby {
 public:
  explicit Lobby(const Options& options) : options_(options) {}

  // Null when the relay holds as many rooms as it may.
  std::shared_ptr<Room> Create(const std::shared_ptr<Session>& host);
  // On Paired, `room` is set and the host has been told; on Redirect, `url`.
  JoinOutcome Join(const std::shared_ptr<Session>& joiner, std::string_view code, const std::string& addressKey,
                   std::shared_ptr<Room>* room, std::string* url);
  // Ends the room; the partner, if any, is told.
  void Leave(const std::shared_ptr<Room>& room, const Session* who);
  std::size_t rooms();

 private:
  const Options& options_;
  JoinGuard guard_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<Room>> rooms_;
};

}  // namespace relay
