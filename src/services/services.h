#pragma once
namespace eng { class Engine; }

// Creates the surviving sound and ad objects when none exists yet, so that
// exactly one of each lives whatever scene the game starts in. Every scene
// builder calls it first.
void EnsureServices(eng::Engine& e);
