// zorbo-relay-load: plays N rooms of two simulated devices against a relay,
// each device sending 60 input messages a second from its own loopback
// address, and reports the time a message takes through the relay and how
// many never arrived.
//   zorbo-relay-load --url URL --rooms N --seconds S [--rate R] [--threads T]
//                    [--size B] [--relay-pid PID] [--batch-us U]
// Exit 0 when every room paired and nothing was lost, 1 otherwise, 2 on bad flags.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <iostream>
#include <random>
#include <sstream>
#include <thread>

#include "net/relay_protocol.h"
#include "relay/load/latency_histogram.h"
#include "relay/load/load_client.h"
#include "relay/relay_options.h"

namespace {

namespace asio = boost::asio;
using Clock = std::chrono::steady_clock;

struct Flags {
  online::WsUrl url;
  asio::ip::tcp::endpoint relay;  // the URL's host, resolved once
  int rooms = 0;
  int seconds = 0;
  int rate = 60;
  int threads = 4;
  int size = 24;
  int batchUs = 1000;
  long relayPid = 0;
};

constexpr int kSetupsInFlight = 64;  // per thread, so the relay's accept queue never overflows

std::string LoopbackAddress(int index) {
  // 127.1.0.1 upward, skipping .0 and .255 in the last place.
  int a = index / (254 * 256), b = (index / 254) % 256, c = index % 254 + 1;
  return "127." + std::to_string(1 + a) + "." + std::to_string(b) + "." + std::to_string(c);
}

// The clock of the kernel's arrival times (SO_TIMESTAMPNS): a message's time
// through the relay runs from just before its send to its arrival in the
// receiving socket, so this tool's own delays in reading are not counted.
std::int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return std::int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Device;

struct RoomState {
  int index = 0;
  std::unique_ptr<Device> host, joiner;
  int pairedCount = 0;
  bool failed = false;
  std::string code;
};

struct Device {
  int id = 0;
  bool isHost = false;
  RoomState* room = nullptr;
  std::shared_ptr<LoadClient> link;
  std::uint64_t sent = 0, received = 0, outOfOrder = 0;
  std::uint32_t nextSeqExpected = 0;
  Clock::time_point nextSend;
  bool closedEarly = false;
};

struct Worker {
  asio::io_context ioc;
  std::vector<std::unique_ptr<RoomState>> rooms;
  std::size_t nextSetup = 0;
  int setupsInFlight = 0;
  LatencyHistogram latency;
  std::uint64_t untimed = 0;  // messages without the kernel's time of arrival
  std::mt19937 rng{12345};
  std::atomic<int>* pairedRooms = nullptr;
  std::atomic<int>* failedRooms = nullptr;
  const Flags* flags = nullptr;
  std::atomic<bool> sending{false}, stopped{false};
  std::atomic<std::uint64_t> put{0}, got{0};  // messages sent and received, for the wait at the end
  Clock::time_point sendUntil;
  std::unique_ptr<asio::steady_timer> ticker;
  std::string payload;
  std::string failure;

  void StartSetups() {
    while (setupsInFlight < kSetupsInFlight && nextSetup < rooms.size()) {
      ++setupsInFlight;
      Connect(*rooms[nextSetup++]->host);
    }
  }

  void SetupDone(RoomState& r, bool ok) {
    if (r.failed) return;
    if (!ok) {
      r.failed = true;
      failedRooms->fetch_add(1);
    } else {
      pairedRooms->fetch_add(1);
    }
    --setupsInFlight;
    StartSetups();
  }

  void Connect(Device& d) {
    LoadClient::Handlers h;
    h.onOpen = [&d] {
      d.link->Send(online::HelloLine(), false);
      if (!d.isHost) d.link->Send("join " + d.room->code, false);
    };
    h.onMessage = [this, &d](bool binary, std::string_view data) { OnMessage(d, binary, data); };
    h.onClose = [this, &d](const std::string& reason) {
      if (stopped) return;
      d.closedEarly = true;
      if (failure.empty()) failure = "device " + std::to_string(d.id) + " closed: " + reason;
      if (d.room->pairedCount < 2) SetupDone(*d.room, false);
    };
    d.link = std::make_shared<LoadClient>(ioc, std::move(h));
    const online::WsUrl& u = flags->url;
    std::string host = u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host;
    d.link->Connect(flags->relay, host + ":" + u.port, u.target, LoopbackAddress(d.id));
  }

  void OnMessage(Device& d, bool binary, std::string_view data) {
    if (binary) {
      if (data.size() < 16) return;
      std::uint32_t seq;
      std::int64_t sentNs;
      std::memcpy(&seq, data.data(), 4);
      std::memcpy(&sentNs, data.data() + 8, 8);
      std::int64_t arrived = d.link->arrivalNs();
      latency.Add((arrived ? arrived : NowNs()) - sentNs);
      if (!arrived) ++untimed;
      if (seq != d.nextSeqExpected) ++d.outOfOrder;
      d.nextSeqExpected = seq + 1;
      ++d.received;
      got.fetch_add(1, std::memory_order_relaxed);
      return;
    }
    std::optional<online::Control> c = online::ParseControl(data);
    if (!c) return;
    RoomState& r = *d.room;
    switch (c->verb) {
      case online::Verb::Welcome:
        if (d.isHost)
          d.link->Send("create", false);
        break;
      case online::Verb::Room:
        r.code = c->arg;
        Connect(*r.joiner);
        break;
      case online::Verb::Paired:
        if (++r.pairedCount == 2) SetupDone(r, true);
        break;
      case online::Verb::Error:
        if (failure.empty()) failure = "device " + std::to_string(d.id) + ": " + std::string(data);
        SetupDone(r, false);
        break;
      default:
        break;
    }
  }

  void StartSending(Clock::time_point start, Clock::time_point until) {
    sendUntil = until;
    auto period = std::chrono::nanoseconds(1'000'000'000 / flags->rate);
    std::uniform_int_distribution<long> phase(0, period.count() - 1);
    for (auto& r : rooms)
      for (Device* d : {r->host.get(), r->joiner.get()}) d->nextSend = start + std::chrono::nanoseconds(phase(rng));
    ticker = std::make_unique<asio::steady_timer>(ioc);
    Tick(start);
  }

  void Tick(Clock::time_point at) {
    // One pass a millisecond sends whatever is due; each device keeps its own phase.
    Clock::time_point now = Clock::now();
    auto period = std::chrono::nanoseconds(1'000'000'000 / flags->rate);
    payload.resize(static_cast<std::size_t>(flags->size));
    for (auto& r : rooms) {
      if (r->failed) continue;
      for (Device* d : {r->host.get(), r->joiner.get()}) {
        while (d->nextSend <= now && d->nextSend < sendUntil && d->link && d->link->open()) {
          auto seq = static_cast<std::uint32_t>(d->sent);
          std::int64_t ns = NowNs();
          std::memcpy(payload.data(), &seq, 4);
          std::memcpy(payload.data() + 8, &ns, 8);
          d->link->SendNow(payload, true);
          ++d->sent;
          put.fetch_add(1, std::memory_order_relaxed);
          d->nextSend += period;
        }
      }
    }
    if (now >= sendUntil) return;
    Clock::time_point next = at + std::chrono::milliseconds(1);
    ticker->expires_at(next);
    ticker->async_wait([this, next](boost::system::error_code ec) {
      if (!ec) Tick(next);
    });
  }

  // With `batch`, a pass over what has come, then a sleep until the next: a
  // relay's send then seldom has to wake this thread, which on loopback the
  // relay pays for (a real device's wake-up is its own). The times measured
  // are the kernel's arrival times, so this wait is not counted.
  void Run(std::chrono::microseconds batch) {
    if (batch.count() == 0) {
      ioc.run();
      return;
    }
    while (!ioc.stopped()) {
      Clock::time_point start = Clock::now();
      ioc.poll();
      if (!ioc.stopped()) std::this_thread::sleep_until(start + batch);
    }
  }

  void CloseAll() {
    stopped = true;
    for (auto& r : rooms)
      for (Device* d : {r->host.get(), r->joiner.get()})
        if (d->link) d->link->Close();
  }
};

struct ProcSample {
  double cpuSeconds = 0;
  long rssKb = 0, peakKb = 0;
  bool ok = false;
};

ProcSample SampleProcess(long pid) {
  ProcSample s;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return s;
  std::size_t close = line.rfind(')');
  if (close == std::string::npos) return s;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  s.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  while (std::getline(status, line)) {
    if (line.starts_with("VmRSS:")) s.rssKb = std::stol(line.substr(6));
    if (line.starts_with("VmHWM:")) s.peakKb = std::stol(line.substr(6));
  }
  s.ok = true;
  return s;
}

const char* kUsage =
    "usage: zorbo-relay-load --url URL --rooms N --seconds S [--rate R] [--threads T]\n"
    "                        [--size B] [--relay-pid PID] [--batch-us U]\n"
    "  --url URL        the relay (ws://HOST:PORT/)\n"
    "  --rooms N        rooms of two devices each\n"
    "  --seconds S      how long the devices send\n"
    "  --rate R         messages a second from each device (default 60)\n"
    "  --threads T      threads of this tool (default 4)\n"
    "  --size B         bytes a message, 16 to 1024 (default 24)\n"
    "  --relay-pid PID  also report that process's CPU and memory\n"
    "  --batch-us U     each thread takes what came every U microseconds (default 1000;\n"
    "                   0: woken by each message)\n";

std::variant<Flags, std::string> ParseFlags(const std::vector<std::string>& args) {
  Flags f;
  bool haveUrl = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& flag = args[i];
    if (i + 1 >= args.size()) return flag + " needs a value";
    const std::string& value = args[++i];
    auto number = [&](long lo, long hi) -> std::optional<long> { return relay::ParseNumber(value, lo, hi); };
    std::optional<long> n;
    if (flag == "--url") {
      std::optional<online::WsUrl> u = online::ParseWsUrl(value);
      if (!u || u->tls) return "--url takes a ws:// URL, not '" + value + "'";
      f.url = *u;
      haveUrl = true;
      continue;
    }
    if (flag == "--rooms") n = number(1, 100000), f.rooms = n.value_or(0);
    else if (flag == "--seconds") n = number(1, 3600), f.seconds = n.value_or(0);
    else if (flag == "--rate") n = number(1, 1000), f.rate = n.value_or(0);
    else if (flag == "--threads") n = number(1, 64), f.threads = n.value_or(0);
    else if (flag == "--size") n = number(16, 1024), f.size = n.value_or(0);
    else if (flag == "--relay-pid") n = number(1, 1L << 30), f.relayPid = n.value_or(0);
    else if (flag == "--batch-us") n = number(0, 100000), f.batchUs = static_cast<int>(n.value_or(-1));
    else return "unknown flag " + flag;
    if (!n) return flag + " takes a whole number in its range, not '" + value + "'";
  }
  if (!haveUrl || f.rooms == 0 || f.seconds == 0) return "--url, --rooms and --seconds are needed";
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  auto parsed = ParseFlags(args);
  if (auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "zorbo-relay-load: " << *error << "\n" << kUsage;
    return 2;
  }
  Flags flags = std::get<Flags>(parsed);
  {
    asio::io_context ioc;
    asio::ip::tcp::resolver resolver(ioc);
    boost::system::error_code ec;
    auto found = resolver.resolve(flags.url.host, flags.url.port, ec);
    if (ec || found.empty()) {
      std::cerr << "zorbo-relay-load: cannot resolve " << flags.url.host << ": " << ec.message() << "\n";
      return 1;
    }
    flags.relay = *found.begin();
  }
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  std::atomic<int> paired{0}, failed{0};
  int threads = std::min(flags.threads, flags.rooms);
  std::vector<std::unique_ptr<Worker>> workers;
  for (int t = 0; t < threads; ++t) {
    auto w = std::make_unique<Worker>();
    w->pairedRooms = &paired;
    w->failedRooms = &failed;
    w->flags = &flags;
    workers.push_back(std::move(w));
  }
  for (int r = 0; r < flags.rooms; ++r) {
    Worker& w = *workers[static_cast<std::size_t>(r % threads)];
    auto room = std::make_unique<RoomState>();
    room->index = r;
    room->host = std::make_unique<Device>();
    room->joiner = std::make_unique<Device>();
    room->host->id = 2 * r;
    room->host->isHost = true;
    room->joiner->id = 2 * r + 1;
    room->host->room = room->joiner->room = room.get();
    w.rooms.push_back(std::move(room));
  }

  std::vector<std::thread> pool;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
  for (auto& w : workers) {
    guards.push_back(asio::make_work_guard(w->ioc));
    asio::post(w->ioc, [w = w.get()] { w->StartSetups(); });
    pool.emplace_back([w = w.get(), batch = flags.batchUs] { w->Run(std::chrono::microseconds(batch)); });
  }

  Clock::time_point setupStart = Clock::now();
  while (paired + failed < flags.rooms && Clock::now() - setupStart < std::chrono::seconds(60))
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  double setupSeconds = std::chrono::duration<double>(Clock::now() - setupStart).count();
  int pairedRooms = paired.load();
  std::printf("rooms %d paired of %d in %.2f s, %d devices from as many addresses (127.1.0.1 on)\n", pairedRooms,
              flags.rooms, setupSeconds, 2 * flags.rooms);
  std::fflush(stdout);

  ProcSample before = flags.relayPid ? SampleProcess(flags.relayPid) : ProcSample{};
  Clock::time_point start = Clock::now() + std::chrono::milliseconds(50);
  Clock::time_point until = start + std::chrono::seconds(flags.seconds);
  for (auto& w : workers) asio::post(w->ioc, [w = w.get(), start, until] { w->StartSending(start, until); });
  std::this_thread::sleep_until(until);
  ProcSample after = flags.relayPid ? SampleProcess(flags.relayPid) : ProcSample{};
  // Let the last messages arrive before counting: a message still on its way
  // is late, not lost, while the count still grows (up to 30 s).
  {
    auto total = [&](std::atomic<std::uint64_t> Worker::*counter) {
      std::uint64_t n = 0;
      for (auto& w : workers) n += ((*w).*counter).load(std::memory_order_relaxed);
      return n;
    };
    Clock::time_point lastGrowth = Clock::now(), giveUp = lastGrowth + std::chrono::seconds(30);
    std::uint64_t seen = total(&Worker::got);
    while (Clock::now() < giveUp && Clock::now() - lastGrowth < std::chrono::seconds(2) &&
           total(&Worker::got) < total(&Worker::put)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      if (std::uint64_t now = total(&Worker::got); now > seen) {
        seen = now;
        lastGrowth = Clock::now();
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  std::uint64_t sent = 0, received = 0, outOfOrder = 0, unwritten = 0, untimed = 0;
  int closedEarly = 0;
  // What this tool itself had not yet written tells its own limit from the relay's.
  for (auto& w : workers) {
    std::promise<std::uint64_t> count;
    asio::post(w->ioc, [w = w.get(), &count] {
      // Each a binary frame of a client: 2 bytes of header (4 past 125 bytes) and a 4-byte mask.
      std::size_t frame = std::size_t(w->flags->size) + 4 + (w->flags->size <= 125 ? 2 : 4);
      std::uint64_t n = 0;
      for (auto& r : w->rooms)
        for (Device* d : {r->host.get(), r->joiner.get()})
          if (d->link) n += d->link->waitingBytes() / frame;
      count.set_value(n);
    });
    unwritten += count.get_future().get();
  }
  LatencyHistogram all;
  std::string failure;
  for (auto& w : workers) {
    asio::post(w->ioc, [w = w.get()] { w->CloseAll(); });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (auto& g : guards) g.reset();
  for (auto& w : workers) w->ioc.stop();
  for (auto& t : pool) t.join();
  for (auto& w : workers) {
    all.Merge(w->latency);
    untimed += w->untimed;
    if (failure.empty()) failure = w->failure;
    for (auto& r : w->rooms)
      for (Device* d : {r->host.get(), r->joiner.get()}) {
        sent += d->sent;
        received += d->received;
        outOfOrder += d->outOfOrder;
        closedEarly += d->closedEarly ? 1 : 0;
      }
  }
  std::uint64_t lost = sent >= received ? sent - received : 0;
  std::printf("sent %" PRIu64 " messages in %d s, received %" PRIu64 ", lost %" PRIu64 ", out of order %" PRIu64
              "\n",
              sent, flags.seconds, received, lost, outOfOrder);
  if (lost > 0)
    std::printf("of those lost, %" PRIu64 " were still waiting in this tool to be written\n", unwritten);
  rusage self{};
  getrusage(RUSAGE_SELF, &self);
  double toolCpu = static_cast<double>(self.ru_utime.tv_sec + self.ru_stime.tv_sec) +
                   static_cast<double>(self.ru_utime.tv_usec + self.ru_stime.tv_usec) / 1e6;
  std::printf("this tool used %.1f s of CPU in all\n", toolCpu);
  if (untimed > 0)
    std::printf("%" PRIu64 " messages had no arrival time from the kernel: timed when this tool read them\n", untimed);
  std::printf("added latency p50 %.3f ms, p99 %.3f ms, p99.9 %.3f ms, max %.3f ms\n", all.Percentile(0.50) / 1e6,
              all.Percentile(0.99) / 1e6, all.Percentile(0.999) / 1e6, all.max() / 1e6);
  if (before.ok && after.ok)
    std::printf("relay cpu %.0f%% of one core while sending, memory %.1f MB resident (peak %.1f MB)\n",
                100.0 * (after.cpuSeconds - before.cpuSeconds) / flags.seconds, after.rssKb / 1024.0,
                after.peakKb / 1024.0);
  if (!failure.empty()) std::printf("first failure: %s\n", failure.c_str());
  std::fflush(stdout);
  bool ok = pairedRooms == flags.rooms && lost == 0 && outOfOrder == 0 && closedEarly == 0;
  return ok ? 0 : 1;
}
