#pragma once
// The game binary (ZORBO_BINARY) or another program as a child process, under
// SDL's offscreen video and dummy audio drivers so it never needs a display or
// a sound card.
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace test_support {

// One shell word, safe inside single quotes.
inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  return out + "'";
}

// Runs `program` with `args` (a shell command-line tail, quoted by the
// caller), stderr and stdout to the given files, from `workDir` when set.
// Returns the exit code, -1 when it did not exit normally.
inline int RunProgram(const std::string& program, const std::string& args, const std::string& errFile = "/dev/null",
                      const std::string& outFile = "/dev/null", const std::string& workDir = "") {
  std::string cmd;
  if (!workDir.empty()) cmd = "cd " + ShellQuote(workDir) + " && ";
  cmd += "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + ShellQuote(program) + " " + args + " >" +
         ShellQuote(outFile) + " 2>" + ShellQuote(errFile);
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The game binary of this build.
inline int RunZorbo(const std::string& args, const std::string& errFile = "/dev/null",
                    const std::string& outFile = "/dev/null", const std::string& workDir = "") {
  return RunProgram(ZORBO_BINARY, args, errFile, outFile, workDir);
}

// The same with one argument per word, none of them touched by the shell.
inline int RunZorbo(const std::vector<std::string>& args, const std::string& errFile = "/dev/null",
                    const std::string& outFile = "/dev/null") {
  std::string line;
  for (const std::string& a : args) line += (line.empty() ? "" : " ") + ShellQuote(a);
  return RunZorbo(line, errFile, outFile);
}

}  // namespace test_support
