/*
 * Counts failed joins per address key and refuses a key for a while once too many fall within a
 * minute. Failed records and Refused only looks up, both under one mutex.
 */
#include "relay/join_guard.h"

#include "net/relay_protocol.h"

namespace relay {

using std::chrono::seconds;

std::string JoinGuard::Key(const boost::asio::ip::address& address) {
  // IPv6 addresses with the same first 8 bytes share one count.
  if (address.is_v6() && !address.to_v6().is_v4_mapped()) {
    auto bytes = address.to_v6().to_bytes();
    return std::string(reinterpret_cast<const char*>(bytes.data()), 8);
  }
  auto v4 = address.is_v6() ? address.to_v6().to_v4() : address.to_v4();
  auto bytes = v4.to_bytes();
  // Five bytes long, so it cannot equal an 8-byte IPv6 key.
  return "4" + std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

bool JoinGuard::Refused(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(key);
  return it != entries_.end() && now < it->second.refusedUntil;
}

void JoinGuard::Failed(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Must precede taking the reference below, which an erased entry would leave dangling.
  Prune(now);
  Entry& e = entries_[key];
  if (e.failures == 0 || now - e.windowStart >= seconds(60)) {
    e.windowStart = now;
    e.failures = 0;
  }
  if (++e.failures >= online::kFailedJoinsPerMinute) {
    e.refusedUntil = now + seconds(online::kRefusedSeconds);
    // The next failure then opens a fresh minute.
    e.failures = 0;
  }
}

std::size_t JoinGuard::tracked() {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// The caller must hold mutex_.
void JoinGuard::Prune(Clock::time_point now) {
  // Entries past both their minute and their refusal say nothing any more.
  if (now - lastPrune_ < seconds(10)) return;
  lastPrune_ = now;
  std::erase_if(entries_, [now](const auto& kv) {
    return now - kv.second.windowStart >= seconds(60) && now >= kv.second.refusedUntil;
  });
}

}  // namespace relay
