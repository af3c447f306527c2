#pragma once
// The fighter state shared by the human and the computer fighter.
#include <cstdint>

enum class ZorboState : int32_t {
  None = -1,  // not started by Initiate yet
  Respawn = 0,
  Idle = 1,
  Grab = 2,
  Pulling = 3,
  Struggle = 4,
  Dead = 5,
};

// Member name, as written in traces ("Idle", "Grab"...).
const char* ToString(ZorboState s);
