#include "scenes/scenes.h"

// Placeholder until the game's scenes land.
void RegisterGameScenes() {}
