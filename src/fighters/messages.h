#pragma once
// Every message the game sends by name, the one table of them. A message
// runs the method of the same name on the receiving node's components.
#include "engine/core/node.h"

namespace msg {

// Fighters to the match controller (the node tagged "GameController").
inline constexpr eng::Message GetScore{"GetScore"};              // int: the catcher's player number
inline constexpr eng::Message GetBuff{"GetBuff"};                // string: "Blue" or "Red"
inline constexpr eng::Message GetGold{"GetGold"};                // gold and where (single play)
inline constexpr eng::Message GetMinion{"GetMinion"};            // gold and where (single play)
inline constexpr eng::Message GetMinionByCom{"GetMinionByCom"};  // none (single play)

// A catching fighter to the fighter it caught.
inline constexpr eng::Message OnStruggle{"OnStruggle"};
inline constexpr eng::Message OnDead{"OnDead"};

// A hook's hand to its own fighter: node, what it touched.
inline constexpr eng::Message GrabObject{"GrabObject"};

}  // namespace msg
