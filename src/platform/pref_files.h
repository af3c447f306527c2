#pragma once
// File helpers of the saved-preferences store (private to the platform layer).
#include <string>

namespace plat {

// Creates the folder and its missing parents, each private to the user (0700).
bool MakePrivateDirs(const std::string& dir, std::string* why);
// Makes a rename or a new file in the folder durable.
void SyncDir(const std::string& dir);
// A profile file worth keeping: anything but an absent or empty file.
bool HasSavedProfile(const std::string& path);
// Moves a damaged file (and its SQLite side files) to
// <path>.damaged-YYYYMMDD-HHMMSS (UTC), never replacing an existing file.
// Returns the new path, or "" when it could not be moved.
std::string MoveAside(const std::string& path);

}  // namespace plat
