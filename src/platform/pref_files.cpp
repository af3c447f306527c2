// The data folder and the file moves the store relies on: private folders,
// moving a damaged file aside without ever replacing one.
#include "platform/pref_files.h"

#include <SDL.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "engine/core/trace.h"
#include "platform/pref_store.h"
#include "platform/prefs.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

// Never destroyed: the profile may still save while statics are torn down.
std::string& DirRef() {
  static auto* dir = new std::string();
  return *dir;
}

std::string UtcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// Moves from -> to without ever replacing `to`.
bool MoveNoReplace(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // File systems without hard links: check, then rename.
  std::error_code ec;
  if (fs::exists(to, ec)) return false;
  fs::rename(from, to, ec);
  return !ec;
}

std::string DirOf(const std::string& path) {
  fs::path p(path);
  return p.has_parent_path() ? p.parent_path().string() : std::string(".");
}

}  // namespace

void SyncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// Creates the folder and its missing parents, each private to the user (0700).
bool MakePrivateDirs(const std::string& dir, std::string* why) {
  fs::path so_far;
  for (const fs::path& part : fs::path(dir)) {
    so_far /= part;
    if (part.empty() || part == "/") continue;
    if (::mkdir(so_far.c_str(), 0700) != 0 && errno != EEXIST) {
      *why = so_far.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat st{};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *why = dir + " is not a folder";
    return false;
  }
  return true;
}

bool HasSavedProfile(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0 && !(S_ISREG(st.st_mode) && st.st_size == 0);
}

// ---- data folder

void SetDataDir(const std::string& dir) {
  PrefStore::Close();
  std::string why;
  if (!MakePrivateDirs(dir, &why)) eng::LogWarning("cannot create the data folder " + why);
  DirRef() = dir;
}

const std::string& DataDir() {
  std::string& dir = DirRef();
  if (dir.empty()) {
    if (char* p = SDL_GetPrefPath("zorbo", "zorbo")) {
      dir = p;
      SDL_free(p);
      while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    } else {
      dir = "zorbo-data";
      eng::LogWarning(std::string("no per-user data folder (") + SDL_GetError() +
                      "); using ./zorbo-data");
    }
    std::string why;
    MakePrivateDirs(dir, &why);
  }
  return dir;
}

std::string MoveAside(const std::string& path) {
  std::string base = path + ".damaged-" + UtcStamp();
  std::string target = base;
  bool moved = false;
  for (int n = 2; n < 1000; ++n) {
    if (MoveNoReplace(path, target)) {
      moved = true;
      break;
    }
    std::error_code ec;
    if (!fs::exists(target, ec)) break;  // could not move for another reason
    target = base + "-" + std::to_string(n);
  }
  if (!moved) return "";
  // A journal belongs to its database: keep the pair together.
  for (const char* side : {"-journal", "-wal", "-shm"}) {
    std::error_code ec;
    if (fs::exists(path + side, ec)) MoveNoReplace(path + side, target + side);
  }
  SyncDir(DirOf(path));
  return target;
}

}  // namespace plat
