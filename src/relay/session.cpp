/*
 * Carries one WebSocket connection from handshake to close. Read passes each message to OnMessage,
 * which forwards binary data to the partner's loop and gives text to OnControl, where the state
 * moves from Hello to Lobby and on to Waiting or Paired. Outgoing data enters through Enqueue,
 * which writes at once or leaves it for Pump; Write only gathers bytes and Flush sends them on.
 * Fail gives the device a reason before closing, while End drops the socket, and both leave the
 * room first. Pending handlers hold a shared_ptr to the session, which keeps it alive until they
 * have run.
 */
#include "relay/session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <random>

#include "relay/lobby.h"
#include "relay/relay_options.h"

namespace relay {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace ws = beast::websocket;
using online::ErrorKind;
using online::Verb;

namespace {

// A receiver that lets this much pile up is not reading: it is closed, not its sender.
constexpr std::size_t kMaxQueuedBytes = 256 * 1024;
constexpr int kSendBufferBytes = 64 * 1024;
constexpr auto kHelloTime = std::chrono::seconds(10);
constexpr auto kCloseGrace = std::chrono::seconds(5);

}  // namespace

Session::Session(Socket socket, EventLoop& loop, Lobby& lobby, const Options& options)
    : ws_(std::move(socket)), loop_(loop), lobby_(lobby), options_(options), delayTimer_(ws_.get_executor()),
      watchdog_(ws_.get_executor()) {
  beast::error_code ec;
  Socket& s = ws_.next_layer().next_layer();
  // Fails if the device has already gone; such connections all share the key "?".
  auto remote = s.remote_endpoint(ec);
  addressKey_ = ec ? std::string("?") : JoinGuard::Key(remote.address());
  s.set_option(asio::ip::tcp::no_delay(true), ec);
  // A fixed send buffer: the kernel would otherwise grow it to megabytes for
  // a device that does not read, long before the relay's own limit (kMaxQueuedBytes)
  // saw anything. 200 messages of 1 kB a second need far less.
  s.set_option(asio::socket_base::send_buffer_size(kSendBufferBytes), ec);
}

Session::~Session() = default;

void Session::Start() {
  // Needs a shared_ptr owner, so this can't be done from the constructor. The dispatch moves the
  // work from the accepting thread to this session's own.
  auto self = shared_from_this();
  asio::dispatch(ws_.get_executor(), [self] {
    auto timeouts = ws::stream_base::timeout::suggested(beast::role_type::server);
    timeouts.handshake_timeout = kHelloTime;
    self->ws_.set_option(timeouts);
    self->ws_.set_option(ws::stream_base::decorator(
        [](ws::response_type& res) { res.set(beast::http::field::server, "zorbo-relay"); }));
    self->ws_.read_message_max(online::kMaxMessageBytes);
    self->ws_.auto_fragment(false);
    // Left at its zero value, lastActivity_ would make the first watchdog limit lie in the past.
    self->lastActivity_ = self->tokensAt_ = Clock::now();
    Session* me = self.get();
    // These callbacks hold a bare pointer because they are handed to a part of ws_, which the
    // session owns: a shared_ptr kept there would be a cycle and the session would never be freed.
    me->ws_.next_layer().OnEvents(
        [me] {
          if (me->flushListed_ || me->ended_) return;
          // Lists the session once however many writes follow; Flush clears the mark so that the
          // next write lists it again.
          me->flushListed_ = true;
          me->loop_.Written(me->shared_from_this());
        },
        [me](beast::error_code ec) {
          if (ec) me->End();
        });
    // Armed before the handshake, so a device that connects and says nothing is timed from the
    // start.
    self->ArmWatchdog();
    self->ws_.async_accept([self](beast::error_code ec) {
      if (ec) return self->End();
      // From here the watchdog keeps the time: no stream timer to touch for each message.
      self->ws_.set_option(ws::stream_base::timeout{ws::stream_base::none(), ws::stream_base::none(), false});
      self->accepted_ = true;
      if (self->loop_.watchesReads()) self->ws_.next_layer().WatchReads(self->loop_);
      self->Read();
      self->Pump();
    });
  });
}

void Session::Read() {
  auto self = shared_from_this();
  ws_.async_read(buffer_, [self](beast::error_code ec, std::size_t) {
    // Oversized messages end here too: the stream answers them with close code 1009.
    if (ec) return self->End();
    // This view points into buffer_ and dies with the consume below, so nothing called from
    // OnMessage may keep it.
    std::string_view data(static_cast<const char*>(self->buffer_.cdata().data()), self->buffer_.size());
    self->OnMessage(self->ws_.got_binary(), data);
    self->buffer_.consume(self->buffer_.size());
    self->Read();
  });
}

// A token bucket that starts full, so a device may send a whole second's allowance in one burst.
// If the limit were 200, with 3 tokens left and 10 ms gone, 2 would come back and 1 be spent,
// leaving 4. The cap stops a long silence from saving up more than one second's worth.
bool Session::TakeToken(Clock::time_point now) {
  double elapsed = std::chrono::duration<double>(now - tokensAt_).count();
  tokensAt_ = now;
  tokens_ = std::min<double>(online::kMaxMessagesPerSecond, tokens_ + elapsed * online::kMaxMessagesPerSecond);
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

void Session::OnMessage(bool binary, std::string_view data) {
  if (closing_) return;
  Clock::time_point now = Clock::now();
  // Charged before the message is looked at, so pings and binary data that goes nowhere count as
  // well.
  if (!TakeToken(now))
    return Fail(ErrorKind::Flood, "more than " + std::to_string(online::kMaxMessagesPerSecond) +
                                      " messages a second");
  lastActivity_ = now;
  if (binary) {
    // Before pairing, or after the partner left, game messages have nowhere to go.
    if (state_ != State::Paired || !partner_) return;
    Clock::time_point due = now;
    if (options_.delayMs > 0 || options_.jitterMs > 0) {
      thread_local std::minstd_rand rng{std::random_device{}()};
      std::uniform_int_distribution<int> jitter(-options_.jitterMs * 1000, options_.jitterMs * 1000);
      // With a delay of 20 ms and a jitter of 5 the result lies between 15000 and 25000
      // microseconds. With a delay of 2 and a draw of -5 ms it would be negative, and the max
      // makes it 0.
      int us = std::max(0, options_.delayMs * 1000 + jitter(rng));
      due += std::chrono::microseconds(us);
    }
    // The partner's queue belongs to its own thread, so the message travels through the loops
    // instead of calling Deliver from here.
    loop_.Forward(partner_, partner_->loop(), data, due);
    return;
  }
  std::optional<online::Control> c = online::ParseControl(data);
  if (!c) return Fail(ErrorKind::BadMessage, "not a message of this relay's protocol");
  OnControl(*c);
}

void Session::OnControl(const online::Control& c) {
  if (state_ == State::Hello) {
    if (c.verb != Verb::Hello) return Fail(ErrorKind::BadMessage, "say hello first");
    if (c.arg != online::kProduct) return Fail(ErrorKind::BadMessage, "this relay serves zorbo only");
    if (c.version != online::kProtocolVersion)
      return Fail(ErrorKind::Version, "this relay speaks version " + std::to_string(online::kProtocolVersion) +
                                          " and the device version " + std::to_string(c.version) +
                                          ": both need the same version of the game");
    state_ = State::Lobby;
    // The watchdog still holds the shorter hello limit; arming again puts the idle limit in its
    // place.
    ArmWatchdog();
    return Send(online::WelcomeLine());
  }
  switch (c.verb) {
    case Verb::Ping:
      return Send(online::PongLine(c.arg));
    case Verb::Leave:
      // Leave without a room is no error: the partner may have left first and ended the room while
      // this message was on its way.
      if (room_) LeaveRoom();
      return;
    case Verb::Create:
      if (state_ != State::Lobby) return Fail(ErrorKind::State, "already in a room");
      room_ = lobby_.Create(shared_from_this());
      // A full relay costs the device nothing: it stays in the Lobby state and may ask again on
      // the same connection.
      if (!room_) return Send(online::ErrorLine(ErrorKind::Busy, "this relay holds all the rooms it can; try again later"));
      state_ = State::Waiting;
      return Send(online::RoomLine(room_->code));
    case Verb::Join:
      if (state_ != State::Lobby) return Fail(ErrorKind::State, "already in a room");
      return Join(c.arg);
    case Verb::Hello:
      return Fail(ErrorKind::State, "hello twice");
    default:
      return Fail(ErrorKind::BadMessage, "a message only the relay sends");
  }
}

void Session::Join(const std::string& code) {
  std::shared_ptr<Room> room;
  std::string url;
  switch (lobby_.Join(shared_from_this(), code, addressKey_, &room, &url)) {
    case JoinOutcome::Paired:
      room_ = room;
      // The joiner is paired right here; the device that made the room gets its partner in
      // OnPaired.
      partner_ = room->Partner(this);
      state_ = State::Paired;
      return Send(online::PairedLine(false));
    case JoinOutcome::Redirect:
      Send(online::RedirectLine(url));
      closeReason_ = "redirect";
      // Set after the redirect line was sent, so the Pump below is what starts the close. The
      // close code stays normal, as no rule was broken.
      closing_ = true;
      ArmWatchdog();
      return Pump();
    case JoinOutcome::NoSuchRoom:
      return Send(online::ErrorLine(ErrorKind::NoSuchRoom, "no room has that code"));
    case JoinOutcome::Full:
      return Send(online::ErrorLine(ErrorKind::Full, "that room has its two players already"));
    case JoinOutcome::Refused:
      return Send(online::ErrorLine(ErrorKind::Refused, "too many wrong codes from this address; try again in a minute"));
  }
}

void Session::Paired(const std::shared_ptr<Room>& room) {
  auto self = shared_from_this();
  // Behind what the calling thread forwarded to this device before.
  if (EventLoop* here = EventLoop::Current(); here && here != &loop_) return here->Tell(self, loop_, room, true);
  // Posted even when the caller is on this same loop, so OnPaired never runs in the middle of the
  // caller's work.
  asio::post(ws_.get_executor(), [self, room] { self->OnPaired(room); });
}

void Session::OnPaired(const std::shared_ptr<Room>& room) {
  // The notice may arrive late: by then this session can have left the room or made another, and
  // must not be paired with the old one.
  if (room_ != room || state_ != State::Waiting) return;
  state_ = State::Paired;
  partner_ = room->Partner(this);
  Send(online::PairedLine(true));
}

void Session::PartnerLeft(const std::shared_ptr<Room>& room) {
  auto self = shared_from_this();
  if (EventLoop* here = EventLoop::Current(); here && here != &loop_) return here->Tell(self, loop_, room, false);
  asio::post(ws_.get_executor(), [self, room] { self->OnPartnerLeft(room); });
}

void Session::OnPartnerLeft(const std::shared_ptr<Room>& room) {
  // As in OnPaired, a late notice about an earlier room must not end the present one.
  if (room_ != room) return;
  // The device returns to the lobby and can create or join again without a new hello.
  room_.reset();
  partner_.reset();
  state_ = State::Lobby;
  Send(online::LeftLine());
}

void Session::Shutdown() {
  auto self = shared_from_this();
  asio::post(ws_.get_executor(), [self] {
    if (!self->accepted_) return self->End();
    // Set before Fail, which replaces only the normal code.
    self->closeCode_ = ws::close_code::going_away;
    self->Fail(ErrorKind::Shutdown, "the relay is shutting down");
  });
}

void Session::Deliver(std::string_view data, Clock::time_point due) {
  if (closing_ || ended_) return;
  // Counts what is queued, what the cork holds and the new message: with 262000 bytes waiting, 100
  // more fit under 262144 and 200 do not. The relay's own lines go through Send and skip this
  // test.
  if (queuedBytes_ + ws_.next_layer().waiting() + data.size() > kMaxQueuedBytes)
    return Fail(ErrorKind::Slow, "this device does not read what it is sent");
  Enqueue(data, true, due);
}

void Session::Send(std::string line) { Enqueue(line, false, Clock::now()); }

void Session::Enqueue(std::string_view data, bool binary, Clock::time_point due) {
  // Jitter never reorders: a message is never due before the one ahead of it.
  lastDue_ = std::max(lastDue_, due);
  const bool delaying = options_.delayMs > 0 || options_.jitterMs > 0;
  // The direct write avoids a copy, but only with an empty queue; otherwise it would overtake what
  // waits. A control line is due now and still takes its place in the order: if lastDue_ is 30 ms
  // ahead, so is the line.
  if (queue_.empty() && accepted_ && !closeSent_ && !ended_ && (!delaying || lastDue_ <= Clock::now())) {
    if (!Write(data, binary)) return;
  } else {
    queuedBytes_ += data.size();
    queue_.push_back({std::string(data), binary, lastDue_});
  }
  Pump();
}

// False means End has already run, so a caller must return without touching the stream again.
bool Session::Write(std::string_view data, bool binary) {
  // Gathered below, sent at the end of the loop's wake-up (Flush).
  beast::error_code ec;
  // The stream remembers this setting, so it is set anew for each message; otherwise a control
  // line after game data would go out as binary.
  ws_.binary(binary);
  ws_.write(asio::buffer(data.data(), data.size()), ec);
  if (ec) End();
  return !ec;
}

void Session::Flush() {
  flushListed_ = false;
  if (ended_) return;
  ws_.next_layer().Flush(shared_from_this());
}

void Session::Pump() {
  if (!accepted_ || ended_ || closeSent_) return;
  auto self = shared_from_this();
  while (!queue_.empty()) {
    Outgoing& front = queue_.front();
    // Due times never fall along the queue, so if the front must wait, all behind it must too, and
    // one timer is enough.
    if (front.due > Clock::now()) {
      // Setting the expiry again would cancel the wait already running, hence the mark.
      if (!delayArmed_) {
        delayArmed_ = true;
        delayTimer_.expires_at(front.due);
        // The error is ignored because End cancels this timer after setting ended_, and Pump then
        // returns at once.
        delayTimer_.async_wait([self](beast::error_code) {
          self->delayArmed_ = false;
          self->Pump();
        });
      }
      return;
    }
    Outgoing out = std::move(front);
    queue_.pop_front();
    queuedBytes_ -= out.data.size();
    if (!Write(out.data, out.binary)) return;
  }
  if (closing_) {
    // Reached only with an empty queue, so the reason goes out before the close. From here Enqueue
    // and Pump write nothing more.
    closeSent_ = true;
    ws::close_reason reason(closeCode_, closeReason_);
    ws_.async_close(reason, [self](beast::error_code) { self->End(); });
  }
}

void Session::Fail(ErrorKind kind, const std::string& text) {
  // The first reason stands; later failures while the close is under way change nothing.
  if (closing_) return;
  LeaveRoom();
  // Nothing more for this device but the reason, then the close.
  // (what was already written goes out before them)
  queue_.clear();
  queuedBytes_ = 0;
  closing_ = true;
  if (closeCode_ == ws::close_code::normal) closeCode_ = ws::close_code::policy_error;
  closeReason_ = std::string(online::ErrorKindName(kind));
  // closing_ and the close reason must be set by now, because this Send runs Pump, which starts
  // the close as soon as the line is written.
  Send(online::ErrorLine(kind, text));
  // Swaps the idle limit for the short close grace, after which OnWatchdog drops the socket.
  ArmWatchdog();
}

void Session::LeaveRoom() {
  if (!room_) return;
  // The local pointer keeps the room alive for the lobby call, while the session already counts as
  // out of it. With no room the call does nothing, so Fail and End can make it in any state.
  std::shared_ptr<Room> room = std::move(room_);
  room_.reset();
  partner_.reset();
  state_ = State::Lobby;
  lobby_.Leave(room, this);
}

// Messages only stamp lastActivity_ and leave the timer alone. With an idle limit of 60 s armed at
// 0 and a message at 50, it fires at 60, OnWatchdog finds 10 s of silence and arms it for 110.
void Session::ArmWatchdog() {
  Clock::time_point limit;
  if (closing_)
    limit = Clock::now() + kCloseGrace;
  else if (state_ == State::Hello)
    limit = lastActivity_ + std::min<Clock::duration>(kHelloTime, std::chrono::seconds(options_.idleSeconds));
  else
    limit = lastActivity_ + std::chrono::seconds(options_.idleSeconds);
  // Moving the expiry cancels an older wait, whose handler sees the error and does nothing.
  watchdog_.expires_at(limit);
  auto self = shared_from_this();
  watchdog_.async_wait([self](beast::error_code ec) {
    if (!ec) self->OnWatchdog();
  });
}

void Session::OnWatchdog() {
  if (ended_) return;
  if (closing_) return End();  // the close never went through: drop the socket
  // Must match the limit in ArmWatchdog: were it longer here, the timer would be armed for a time
  // already past and fire over and over.
  Clock::duration limit = state_ == State::Hello ? std::min<Clock::duration>(kHelloTime, std::chrono::seconds(options_.idleSeconds))
                                                 : Clock::duration(std::chrono::seconds(options_.idleSeconds));
  if (Clock::now() - lastActivity_ >= limit) {
    return Fail(ErrorKind::Idle, "no message for " + std::to_string(options_.idleSeconds) + " seconds");
  }
  ArmWatchdog();
}

void Session::End() {
  if (ended_) return;
  // Set before anything else, as read errors, failed writes, the finished close and the watchdog
  // all lead here, and the calls below may lead back.
  ended_ = true;
  LeaveRoom();
  beast::error_code ignored;
  // The waiting handlers own the session; cancelling them lets it be freed, which AwaitSessions in
  // the server is watching for.
  delayTimer_.cancel();
  watchdog_.cancel();
  ws_.next_layer().Abort();
  Socket& s = ws_.next_layer().next_layer();
  s.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  s.close(ignored);
}

}  // namespace relay
