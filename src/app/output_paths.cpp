// Files the command line asks the game to write must not overwrite what it
// reads: the input script, or anything in the data folder (the saved profile
// and its key).
#include <filesystem>
#include <system_error>

#include "app/options.h"
#include "platform/prefs.h"

namespace fs = std::filesystem;

namespace {

// Absolute, with every link that exists followed and "." and ".." gone.
fs::path Resolved(const std::string& p) {
  std::error_code ec;
  fs::path abs = fs::absolute(p, ec);
  if (ec) abs = p;
  fs::path r = fs::weakly_canonical(abs, ec);
  if (ec) r = abs.lexically_normal();
  if (r.has_relative_path() && r.filename().empty()) r = r.parent_path();  // "dir/" is "dir"
  return r;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec)) return true;
  return Resolved(a) == Resolved(b);
}

bool InsideOrIs(const fs::path& p, const fs::path& dir) {
  auto q = p.begin();
  for (auto d = dir.begin(); d != dir.end(); ++d, ++q)
    if (q == p.end() || *q != *d) return false;
  return true;
}

}  // namespace

bool CheckOutputPath(const RunOptions& o, const std::string& flag, const std::string& path,
                     std::string* error) {
  auto refuse = [&](const std::string& why) {
    if (error) *error = flag + " " + path + " would overwrite " + why + "; name another file";
    return false;
  };
  if (!o.inputFile.empty() && o.inputFile != "-" && SameFile(o.inputFile, path))
    return refuse("the input script");
  const std::string dataDir = o.dataDir.empty() ? plat::DataDir() : o.dataDir;
  if (InsideOrIs(Resolved(path), Resolved(dataDir)))
    return refuse("the data folder " + dataDir);
  return true;
}

bool CheckOutputPaths(const RunOptions& o, std::string* error) {
  if (!o.traceFile.empty() && !CheckOutputPath(o, "--trace", o.traceFile, error)) return false;
  if (!o.recordFile.empty() && !CheckOutputPath(o, "--record", o.recordFile, error)) return false;
  for (const auto& [frame, file] : o.screenshots)
    if (!CheckOutputPath(o, "--screenshot", file, error)) return false;
  return true;
}
