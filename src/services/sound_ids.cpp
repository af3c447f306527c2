/*
 * Gives sound identifiers their names for the trace. The switches have no default case, so a
 * compiler that warns about unhandled enumerators can point at a new one still lacking its name.
 * The results are string literals: they stay valid for the whole run and must not be freed.
 */
#include "services/sound_ids.h"

const char* ToString(Sfx s) {
  switch (s) {
    case Sfx::Button: return "Button";
    case Sfx::Respawn: return "Respawn";
    case Sfx::Flash: return "Flash";
    case Sfx::LaunchGrab: return "LaunchGrab";
    case Sfx::Catch: return "Catch";
    case Sfx::GameOver: return "GameOver";
    case Sfx::Siren: return "Siren";
  }
  // Reached only by a value with no enumerator: Sfx runs from 0 to 6, so a cast 7 ends here.
  return "?";
}

const char* ToString(Bgm b) {
  switch (b) {
    case Bgm::KingOfZorboquix: return "KingOfZorboquix";
  }
  return "?";
}

const char* ToString(AnnounceScript a) {
  switch (a) {
    case AnnounceScript::Welcome: return "Welcome";
    case AnnounceScript::FirstBlood: return "FirstBlood";
    case AnnounceScript::KillEnemy: return "KillEnemy";
    case AnnounceScript::DoubleKill: return "DoubleKill";
    case AnnounceScript::TripleKill: return "TripleKill";
    case AnnounceScript::QuadraKill: return "QuadraKill";
    case AnnounceScript::PentaKill: return "PentaKill";
    case AnnounceScript::KillingSpree: return "KillingSpree";
    case AnnounceScript::Rampage: return "Rampage";
    case AnnounceScript::Unstoppable: return "Unstoppable";
    case AnnounceScript::Dominating: return "Dominating";
    case AnnounceScript::Godlike: return "Godlike";
    case AnnounceScript::Legendary: return "Legendary";
    case AnnounceScript::Shutdown: return "Shutdown";
    case AnnounceScript::KilledByEnemy: return "KilledByEnemy";
  }
  // The announcer values run from 0 to 14, so 15 would give this.
  return "?";
}
