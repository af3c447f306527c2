#pragma once
// Failed joins counted per source address: past kFailedJoinsPerMinute in a
// minute the address is refused for kRefusedSeconds. Successful joins never
// count. IPv6 addresses count by their /64, which one device easily spans.
#include <boost/asio/ip/address.hpp>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace relay {

class JoinGuard {
 public:
  using Clock = std::chrono::steady_clock;

  static std::string Key(const boost::asio::ip::address& address);

  bool Refused(const std::string& key, Clock::time_point now);
  void Failed(const std::string& key, Clock::time_point now);
  std::size_t tracked();

 private:
  struct Entry {
    Clock::time_point windowStart;
    int failures = 0;
    Clock::time_point refusedUntil;
  };
  void Prune(Clock::time_point now);

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  Clock::time_point lastPrune_;
};

}  // namespace relay
