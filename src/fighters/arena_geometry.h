#pragma once
// The round arena's measures, one set for the fighters and the scenes.

namespace arena_geometry {

// Where a fighter's holder stands from the arena's centre, world units: the
// default of the scene's FighterTuning::pivotRadius. A respawning fighter
// goes back to where its scene put it.
inline constexpr float kArcRadius = 13.0f;
// The floor picture: its side, and the radius of the walking track on it, in
// the picture's pixels.
inline constexpr float kFloorPixels = 2048.0f;
inline constexpr float kTrackPixels = 818.0f;
// The floor picture's side in world units, its track under the fighters.
inline constexpr float kFloorSize = kFloorPixels * kArcRadius / kTrackPixels;

}  // namespace arena_geometry
