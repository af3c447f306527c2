// The per-install key the guarded store's MACs are made with, in
// DataDir()/profile.key (mode 0600).
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/core/trace.h"
#include "platform/pref_files.h"
#include "platform/pref_store.h"

namespace plat {

namespace {
enum class KeyFile { Ok, Missing, Damaged, Unreadable };

// Reads the 32-byte key. A link, a folder, a FIFO or any other non-regular
// file, or a file of another size, is damaged; nothing here can block.
KeyFile ReadKeyFile(const std::string& path, unsigned char* key, size_t size, std::string* why) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return KeyFile::Missing;
    *why = std::strerror(errno);
    if (errno == ELOOP) *why = "it is a link";
    return errno == ELOOP || errno == ENXIO || errno == ENODEV || errno == EOPNOTSUPP
               ? KeyFile::Damaged
               : KeyFile::Unreadable;
  }
  struct stat st{};
  KeyFile result = KeyFile::Damaged;
  if (::fstat(fd, &st) != 0) {
    *why = std::strerror(errno);
    result = KeyFile::Unreadable;
  } else if (!S_ISREG(st.st_mode)) {
    *why = "it is not a regular file";
  } else if (st.st_size != off_t(size)) {
    *why = std::to_string(st.st_size) + " bytes instead of " + std::to_string(size);
  } else {
    size_t got = 0;
    while (got < size) {
      ssize_t n = ::read(fd, key + got, size - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += size_t(n);
    }
    if (got == size) {
      result = KeyFile::Ok;
    } else {
      *why = "it could not be read whole";
      sodium_memzero(key, size);
    }
  }
  ::close(fd);
  return result;
}

}  // namespace

bool PrefStore::LoadOrCreateKey(const std::string& dir) {
  const std::string path = KeyPath(dir);
  std::string why;
  KeyFile state = ReadKeyFile(path, key_.data(), key_.size(), &why);
  if (state == KeyFile::Ok) return true;
  if (state == KeyFile::Unreadable) {
    eng::LogWarning("cannot read the profile key file " + path + ": " + why);
    return false;
  }
  const std::string lost =
      state == KeyFile::Missing ? "is missing" : "is damaged (" + why + ")";
  // Without its key no saved value can be checked. That is damage, not an edit
  // by the player: the profile is kept aside whole, never wiped.
  std::string movedDb;
  if (HasSavedProfile(path_)) {
    movedDb = MoveAside(path_);
    if (movedDb.empty()) {
      eng::LogWarning("the profile key file " + lost + " and the saved profile " + path_ +
                      " cannot be moved aside; saved values will not be kept");
      return false;
    }
  }
  std::string movedKey;
  if (state == KeyFile::Damaged) {
    movedKey = MoveAside(path);
    if (movedKey.empty()) {
      eng::LogWarning("the profile key file " + path + " " + lost +
                      " and cannot be moved aside; saved values will not be kept");
      return false;
    }
  }
  if (!movedDb.empty())
    eng::Log("the profile key file " + lost +
             ", so the saved profile cannot be checked; moved it aside as " + movedDb +
             (movedKey.empty() ? "" : " and the old key as " + movedKey) +
             " and started on a fresh profile");
  else if (!movedKey.empty())
    eng::Log("the profile key file " + lost + "; moved it aside as " + movedKey +
             " and made a new key");
  return MakeKey(dir);
}

bool PrefStore::MakeKey(const std::string& dir) {
  // Written to a side file, flushed, then renamed into place, so a crash never
  // leaves a half-written key. The side file is always new and never a link.
  const std::string path = KeyPath(dir);
  const std::string tmp = path + ".tmp";
  randombytes_buf(key_.data(), key_.size());
  int fd = -1;
  for (int attempt = 0; attempt < 2 && fd < 0; ++attempt) {
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) ::unlink(tmp.c_str());  // left by a crash, or planted
    else if (fd < 0) break;
  }
  if (fd < 0) {
    eng::LogWarning("cannot create the profile key file " + path + ": " + std::strerror(errno));
    return false;
  }
  size_t done = 0;
  bool ok = true;
  while (done < key_.size()) {
    ssize_t n = ::write(fd, key_.data() + done, key_.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      ok = false;
      break;
    }
    done += size_t(n);
  }
  ok = ok && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    eng::LogWarning("cannot write the profile key file " + path + ": " + std::strerror(errno));
    ::unlink(tmp.c_str());
    return false;
  }
  SyncDir(dir);
  return true;
}

}  // namespace plat
