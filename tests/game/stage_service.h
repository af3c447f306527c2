/*
 * Replaces the network side with plain fields: a test sets the stage, role, code or failure, and
 * the screens read them back through the getters. Host, Join and Cancel move the stage at once,
 * and nothing advances it later, so other stages must be assigned by hand.
 */
#pragma once
// The Online scene's screens follow the network side's stage: a stand-in
// that is told which one to be in.
#include <string>

#include "matches/online_service.h"

struct StageService : OnlineService {
  Stage now = Stage::Idle;
  bool host = true, confirmed = false;
  std::string code = "KXPWRT";
  Failure fail = Failure::None;
  void Host() override { now = Stage::Hosting; }
  void Join(const std::string&) override { now = Stage::Connecting; }
  // Only the stage goes back; confirmed and fail keep their values.
  void Cancel() override { now = Stage::Idle; }
  void Confirm(int) override { confirmed = true; }
  void Rematch() override {}
  Stage stage() const override { return now; }
  bool IsHost() const override { return host; }
  const std::string& Code() const override { return code; }
  std::string JoinLink() const override { return "https://zorbo.example.org/play/#join=" + code; }
  Failure failure() const override { return fail; }
  bool Confirmed() const override { return confirmed; }
  bool RematchAsked() const override { return false; }
  bool PartnerRematch() const override { return false; }
  bool AutoConfirm() const override { return false; }
  void Hold(Button, bool) override {}
  void Press(Button) override {}
};
