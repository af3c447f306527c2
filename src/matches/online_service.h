#pragma once
// What the Online scene and the online match ask of the network side. The
// app, which owns the link to the relay and the lockstep, sets the one
// service at start; where none is set (a build without the network) the
// Online scene says so. Everything here runs on the game's thread.
#include <cstdint>
#include <string>

#include "profile/strings.h"

class OnlineService {
 public:
  enum class Stage {
    Idle,        // in no room
    Connecting,  // on the way to the relay (host) or into a room (joiner)
    Hosting,     // the room is made: Code() waits for the other player
    Paired,      // both devices are in: the ready panel
    Playing,     // the shared match runs (its result card included)
    Over,        // ended by a failure (Failure() says which), or left
  };
  // What went wrong, for a message in the player's language.
  // Malformed: the other device sent something this game cannot read;
  // RelayMalformed: the relay did.
  enum class Failure {
    None, Unreachable, NoSuchRoom, Full, Refused, Version, PartnerLeft, Desync, Broken, NoRelay, Malformed,
    RelayMalformed
  };
  // The words a failure shows, on the Online scene and over the match alike.
  static Strings::Online Words(Failure f) {
    using F = Failure;
    using W = Strings::Online;
    switch (f) {
      case F::Unreachable: return W::Unreachable;
      case F::NoSuchRoom: return W::NoSuchRoom;
      case F::Full: return W::Full;
      case F::Refused: return W::Refused;
      case F::Version: return W::Version;
      case F::PartnerLeft: return W::PartnerLeft;
      case F::Desync: return W::Desync;
      case F::NoRelay: return W::NoRelay;
      case F::Malformed: return W::PartnerMalformed;
      case F::RelayMalformed: return W::RelayMalformed;
      default: return W::Broken;
    }
  }
  // The device's own buttons in the match (the lockstep's input bits).
  enum Button : uint8_t { kLeft = 1, kRight = 2, kGrab = 4, kFlash = 8 };
  // A room code's letters (no I, L, O or Q) and length, as the relay gives them.
  static constexpr const char* kCodeAlphabet = "ABCDEFGHJKMNPRSTUVWXYZ";
  static constexpr int kCodeLength = 6;

  virtual ~OnlineService() = default;

  virtual void Host() = 0;
  virtual void Join(const std::string& code) = 0;
  // Back to Idle from any stage: the relay and the partner are told.
  virtual void Cancel() = 0;
  // The ready panel's Select with this device's skin.
  virtual void Confirm(int skin) = 0;
  // The result card's Rematch: a new match once both devices have asked.
  virtual void Rematch() = 0;

  virtual Stage stage() const = 0;
  virtual bool IsHost() const = 0;
  virtual const std::string& Code() const = 0;
  // The address that opens the browser build straight into the room.
  virtual std::string JoinLink() const = 0;
  virtual Failure failure() const = 0;
  virtual bool Confirmed() const = 0;        // this device has pressed Select
  virtual bool RematchAsked() const = 0;     // this device has pressed Rematch
  virtual bool PartnerRematch() const = 0;   // the other device has
  // Headless online runs: the ready panel confirms itself with the profile's skin.
  virtual bool AutoConfirm() const = 0;

  // The own buttons: walking held or not, the hook and flash pressed.
  virtual void Hold(Button b, bool down) = 0;
  virtual void Press(Button b) = 0;

  static OnlineService* Get() { return instance_; }
  static void Set(OnlineService* s) { instance_ = s; }

 private:
  static inline OnlineService* instance_ = nullptr;
};
