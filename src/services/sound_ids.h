#pragma once
// Sound identifiers; a member's value is the index of its clip.
#include <cstdint>

enum class Sfx : int32_t { Button, Respawn, Flash, LaunchGrab, Catch, GameOver, Siren };
enum class Bgm : int32_t { KingOfZorboquix };
enum class AnnounceScript : int32_t {
  Welcome,
  FirstBlood,
  KillEnemy,
  DoubleKill,
  TripleKill,
  QuadraKill,
  PentaKill,
  KillingSpree,
  Rampage,
  Unstoppable,
  Dominating,
  Godlike,
  Legendary,
  Shutdown,
  KilledByEnemy,
};
enum class ZorboquixScript : int32_t { Concentrate };

// Member names as written in the trace.
const char* ToString(Sfx s);
const char* ToString(Bgm b);
const char* ToString(AnnounceScript a);
