#pragma once
// Reading the JSON Lines trace: one flat object per line.
#include <fstream>
#include <string>
#include <vector>

namespace test_support {

// Value of a field ("key":"value" or "key":number) in one trace line; "" when
// absent. Escapes inside strings are undone.
inline std::string Field(const std::string& line, const std::string& key) {
  std::string pat = "\"" + key + "\":";
  size_t p = line.find(pat);
  if (p == std::string::npos) return "";
  p += pat.size();
  while (p < line.size() && line[p] == ' ') ++p;
  if (p >= line.size() || line[p] != '"') {
    size_t end = line.find_first_of(",}", p);
    return line.substr(p, end == std::string::npos ? std::string::npos : end - p);
  }
  std::string out;
  for (++p; p < line.size() && line[p] != '"'; ++p) {
    if (line[p] == '\\' && p + 1 < line.size()) ++p;
    out += line[p];
  }
  return out;
}

// The `field` of every event of kind `ev` among the lines, only where `where`
// is `is` when `where` is given.
inline std::vector<std::string> Values(const std::vector<std::string>& trace, const std::string& ev,
                                       const std::string& field, const std::string& where = "",
                                       const std::string& is = "") {
  std::vector<std::string> out;
  for (const auto& l : trace)
    if (Field(l, "ev") == ev && (where.empty() || Field(l, where) == is)) out.push_back(Field(l, field));
  return out;
}

// The last of the values, or "(none)" when there are none: a check on it
// fails instead of reading past an empty list.
inline std::string Last(const std::vector<std::string>& values) {
  return values.empty() ? "(none)" : values.back();
}

// Every line of a file, in order.
inline std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

}  // namespace test_support
