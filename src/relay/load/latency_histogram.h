#pragma once
// Latencies in nanoseconds, kept in buckets: 1 us wide up to 10 ms, 100 us
// wide up to 1 s, then one bucket for the rest. Percentiles read a bucket's top.
#include <algorithm>
#include <array>
#include <cstdint>

class LatencyHistogram {
 public:
  void Add(std::int64_t ns) {
    ns = std::max<std::int64_t>(ns, 0);
    std::size_t i = ns < 10'000'000 ? static_cast<std::size_t>(ns / 1000)
                    : ns < 1'000'000'000 ? kFine + static_cast<std::size_t>((ns - 10'000'000) / 100'000)
                                         : kFine + kCoarse;
    ++counts_[std::min(i, counts_.size() - 1)];
    ++total_;
    max_ = std::max(max_, ns);
  }
  void Merge(const LatencyHistogram& other) {
    for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += other.counts_[i];
    total_ += other.total_;
    max_ = std::max(max_, other.max_);
  }
  double Percentile(double q) const {
    if (total_ == 0) return 0;
    auto want = static_cast<std::uint64_t>(q * static_cast<double>(total_));
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < counts_.size(); ++i) {
      seen += counts_[i];
      if (seen > want) return static_cast<double>(std::min<std::int64_t>(Top(i), max_));
    }
    return static_cast<double>(max_);
  }
  double max() const { return static_cast<double>(max_); }
  std::uint64_t count() const { return total_; }

 private:
  static constexpr std::size_t kFine = 10'000, kCoarse = 9'900;
  static std::int64_t Top(std::size_t i) {
    if (i < kFine) return static_cast<std::int64_t>(i + 1) * 1000;
    if (i < kFine + kCoarse) return 10'000'000 + static_cast<std::int64_t>(i - kFine + 1) * 100'000;
    return INT64_MAX;
  }
  std::array<std::uint64_t, kFine + kCoarse + 1> counts_{};
  std::uint64_t total_ = 0;
  std::int64_t max_ = 0;
};
