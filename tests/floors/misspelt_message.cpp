// A message named by a string, or by a constant the table lacks, does not build.
#include "engine/core/node.h"
#include "fighters/messages.h"

void ByString(eng::Component& c) { c.OnMessage("GetScore", {}); }
void Misspelt(eng::Component& c) { c.OnMessage(msg::GetScroe, {}); }
