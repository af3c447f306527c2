// Placeholder until the platform services land.
#include "app/options.h"

bool SetUpPlatform(const RunOptions&, std::string*) { return true; }
void TickPlatform(eng::Engine&) {}
