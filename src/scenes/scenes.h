#pragma once
// Registers the game's scenes ("Main", "PlayerVsPlayer", ...) with the engine.
void RegisterGameScenes();
