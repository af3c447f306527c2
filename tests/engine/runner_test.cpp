// The zorbo binary: flags, input scripts and the trace, run as a child process.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/run_binary.h"
#include "support/temp_dir.h"

namespace {

// The outcome of one child process. The code stays -1 until Run fills it in, and the two texts are
// the complete output streams.
struct RunResult {
  int code = -1;
  std::string out, err;
};

// GoogleTest builds a new fixture for each test, so each has its own folder. Runs within one test
// share that folder, including the saved data, and a later run sees what an earlier one left.
class EngineRunner : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_ / name; }
  void Write(const std::string& name, const std::string& text) const {
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // text is on disk before a child process reads it.
    std::ofstream(Path(name)) << text;
  }
  static std::string Read(const std::string& path) { return test_support::ReadFile(path); }
  // Runs from the test's folder, so relative paths in `args` land there.
  RunResult Run(const std::string& args) const {
    RunResult r;
    // The arguments go through a shell, which is why callers can write redirections such as "- <
    // s.txt". The data folder is added to each run, which keeps saved profiles inside the test's
    // folder.
    r.code = test_support::RunZorbo(args + " --data-dir '" + Path("data") + "'", Path("err.txt"),
                                    Path("out.txt"), dir_.path());
    r.out = Read(Path("out.txt"));
    r.err = Read(Path("err.txt"));
    return r;
  }
  // Empty lines are dropped, so callers may call back() on each result, which would be undefined
  // for an empty string.
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
      if (!l.empty()) out.push_back(l);
    return out;
  }
  test_support::TempDir dir_{"zorbo_runner"};
};

TEST_F(EngineRunner, HeadlessRunWritesASceneEvent) {
  RunResult r = Run("--headless --scene Main --frames 120 --trace t.jsonl");
  ASSERT_EQ(r.code, 0) << r.err;
  auto lines = Lines(Read(Path("t.jsonl")));
  ASSERT_FALSE(lines.empty());
  bool scene = false;
  for (auto& l : lines) {
    // A search with rfind from position 0 can match only at the start, so this is a prefix test:
    // each trace line is an object that begins with its frame number.
    EXPECT_EQ(l.rfind("{\"f\":", 0), 0u) << l;
    EXPECT_EQ(l.back(), '}') << l;
    // One matching line anywhere in the trace is enough.
    scene |= l.find("\"ev\":\"scene\",\"name\":\"Main\"") != std::string::npos;
  }
  EXPECT_TRUE(scene);
}

// Covers unknown flags, missing values, text where a number belongs, values out of range, an input
// that is missing or is a folder, and a value given to a flag that takes none. All of them end
// with code 2 and a message that starts with the program's name.
TEST_F(EngineRunner, BadFlagsStopWithExitTwo) {
  for (const char* args :
       {"--headless --bogus", "--headless --frames", "--headless --frames ten",
        "--headless --frames -3", "--headless --fps 0", "--headless --seed -1",
        "--headless --lang French", "--headless --ads some", "--headless --screenshot 5",
        "--headless --screenshot x:a.png", "--headless --screenshot 5:a.jpg",
        "--headless --scene NoSuchScene --frames 1", "--headless --input missing.txt", "--headless --input .",
        "--headless --headless=1", "--headless --computer-skill -1", "--headless --computer-skill hard",
        "--headless --screen 1080", "--headless --screen 0x1920", "--headless --screen 99999x2"}) {
    RunResult r = Run(args);
    EXPECT_EQ(r.code, 2) << args;
    EXPECT_NE(r.err.find("zorbo: "), std::string::npos) << args << " -> " << r.err;
  }
  // The message also has to repeat the flag it refuses.
  RunResult r = Run("--headless --bogus");
  EXPECT_NE(r.err.find("--bogus"), std::string::npos) << r.err;
}

// The list must arrive on standard output with code 0, since asking for help is not an error.
TEST_F(EngineRunner, HelpListsTheFlags) {
  RunResult r = Run("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* flag : {"--headless", "--scene", "--frames", "--seed", "--fps", "--input",
                           "--trace", "--data-dir", "--lang", "--ads", "--installed-apps",
                           "--screenshot", "--computer-skill", "--record", "--screen"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
}

TEST_F(EngineRunner, BadScriptLinesNameTheLine) {
  struct Case { std::string script; std::string where; };
  for (const Case& c : {Case{"# ok\n\n10 jump Hook\n", "s.txt:3:"},
                        Case{"x down Hook\n", "s.txt:1:"},
                        Case{"5 click\n", "s.txt:1:"},
                        Case{"0 screen\n", "s.txt:1:"},
                        Case{"0 screen 1080x2340 0 130 0\n", "s.txt:1:"},
                        Case{"0 screen 1080x2340 0 1200 0 1200\n", "s.txt:1:"},
                        Case{"1 key NotAKeyAtAll\n", "s.txt:1:"},
                        Case{"1 quit now\n", "s.txt:1:"},
                        Case{"2 key Space\n3 up Hook\n1 down Hook\n0 up Hook\n", "s.txt:4:"},
                        Case{"0 click NoSuchButton\n", "s.txt:1:"},
                        Case{"0 touch x 1 2\n", "s.txt:1:"},
                        Case{"0 touch 1 2\n", "s.txt:1:"},
                        Case{"0 touch 1 2 3\n2 lift 4 2 3\n", "s.txt:2:"},
                        Case{"0 slide 1 nan 3\n", "s.txt:1:"},
                        Case{"0 pad 0 axis 9 0.5\n", "s.txt:1:"},
                        Case{"0 pad 0 axis 0 2\n", "s.txt:1:"},
                        Case{"0 pad 0 down nosuch\n", "s.txt:1:"},
                        Case{"0 pad 0 jump\n", "s.txt:1:"},
                        Case{"0 focus maybe\n", "s.txt:1:"},
                        Case{"0 background now\n", "s.txt:1:"},
                        Case{"1 seed 5\n", "s.txt:1:"},
                        Case{"0 seed 5\n0 seed 6\n", "s.txt:2:"},
                        // frame lengths of an older recording: every game frame lasts 1/60 s now
                        Case{"0 dt 0.02\n", "s.txt:1: \"dt\" belongs to a recording made before"}}) {
    Write("s.txt", c.script);
    // The latest event in these scripts is at frame 10, so 20 frames are enough to reach mistakes
    // that show up only when a line is played.
    RunResult r = Run("--headless --scene Main --frames 20 --input s.txt");
    EXPECT_EQ(r.code, 2) << c.script;
    EXPECT_NE(r.err.find(c.where), std::string::npos) << c.script << " -> " << r.err;
  }
}

// --computer-skill says what it takes, in its refusal and in --help.
TEST_F(EngineRunner, ComputerSkillStatesItsRange) {
  // 1000001 is one above the top of the range and -1 one below the bottom. The run with 1000000
  // further down shows that the upper end is included.
  for (const char* v : {"1000001", "-1", "hard"}) {
    RunResult r = Run(std::string("--headless --frames 1 --computer-skill ") + v);
    EXPECT_EQ(r.code, 2) << v;
    EXPECT_NE(r.err.find("from 0 to 1000000"), std::string::npos) << v << " -> " << r.err;
  }
  EXPECT_EQ(Run("--headless --frames 1 --computer-skill 1000000").code, 0);
  // The text is matched with its column spacing, so changing the layout of the help breaks this
  // test as well as changing its words.
  EXPECT_NE(Run("--help").out.find("--computer-skill N    hold the computer fighter's skill level at N (0 to 1000000)"),
            std::string::npos);
}

// A decimal so small that it underflows is the tiny number it reads as (a
// recording may hold one); one too large is refused.
TEST_F(EngineRunner, TinyDecimalsAreNumbers) {
  // 1e-50 is below the smallest float, about 1.4e-45, while 2.5e-39 still fits as a subnormal.
  // Neither may be mistaken for a bad number, whether it is a position, a pad axis or a screen
  // value.
  for (const char* line : {"3 touch 100 1e-50 0 PlayerVsPlayer\n4 lift 100 -1e-45 2.5e-39 PlayerVsPlayer\n", "3 pad 0 axis 0 1e-60\n",
                           "0 screen 1080x2340 1e-50 0 0 0\n"}) {
    Write("s.txt", line);
    RunResult r = Run("--headless --scene Main --frames 10 --input s.txt");
    EXPECT_EQ(r.code, 0) << line << " -> " << r.err;
  }
  // 1e50 and -1e39 lie beyond the largest float, about 3.4e38, though a double could hold them.
  // 1e400 is too large even for a double.
  for (const char* line : {"3 touch 100 1e50 0\n", "3 touch 100 0 -1e39\n", "3 pad 0 axis 0 1e400\n"}) {
    Write("s.txt", line);
    EXPECT_EQ(Run("--headless --scene Main --frames 10 --input s.txt").code, 2) << line;
  }
}

TEST_F(EngineRunner, ScriptQuitEndsTheRunAfterThatFrame) {
  // The quit stands first in the file but has the highest frame, so the key events before it must
  // still be played in frame order.
  Write("q.txt", "# keys and a quit, out of order\n7 quit\n2 key Space\n3 keyup space\n");
  RunResult r = Run("--headless --scene Main --frames 100 --input q.txt --trace t.jsonl");
  ASSERT_EQ(r.code, 0) << r.err;
  auto lines = Lines(Read(Path("t.jsonl")));
  ASSERT_FALSE(lines.empty());
  for (auto& l : lines) {
    // Skips the five characters before the number; atoi then stops at the comma. Events of frame 7
    // are allowed because the frame with the quit runs to its end, but an event of frame 8 would
    // fail.
    int f = std::atoi(l.c_str() + 5);
    EXPECT_LE(f, 7) << l;
  }
}

TEST_F(EngineRunner, ScriptPointersPressHoldAndLift) {
  // The demo scene counts clicks of "DemoButton" on its "Clicks" text.
  Write("p.txt",
        "3 click DemoButton\n"
        "5 down DemoButton   # held for four frames\n"
        "9 up DemoButton\n"
        "12 down DemoButton\n"
        "12 down DemoButton\n"
        "14 up DemoButton\n"
        "15 up DemoButton\n");
  // Two downs at frame 12 put two pointers on the button, and each up lifts one of them, which
  // gives separate clicks at 14 and 15. The hold from 5 to 9 clicks only when it is lifted.
  RunResult r = Run("--headless --scene Demo --frames 20 --input p.txt --trace t.jsonl");
  ASSERT_EQ(r.code, 0) << r.err;
  // Each entry is cut at its first comma, so only the frame of the text change is compared and not
  // the value shown.
  std::vector<std::string> clicks;
  for (auto& l : Lines(Read(Path("t.jsonl"))))
    if (l.find("\"ev\":\"text\",\"node\":\"Clicks\"") != std::string::npos)
      clicks.push_back(l.substr(0, l.find(',')));
  // The first is the scene setting "0"; then one per lift inside the button.
  EXPECT_EQ(clicks, (std::vector<std::string>{"{\"f\":0", "{\"f\":3", "{\"f\":9", "{\"f\":14",
                                              "{\"f\":15"}));
}

TEST_F(EngineRunner, ScriptsCannotPressCoveredButtons) {
  // A finger on these spots would touch the panel or card on top, so the
  // script stops at the line and names what is in the way.
  struct Case { std::string script, where, cover; };
  const std::string ready = "1 click P1Select\n2 click P2Select\n";
  for (const Case& c : {Case{ready + "10 click Pause\n20 click P1Grab\n", "s.txt:4:", "covered by PauseUI"},
                        Case{ready + "10 click Pause\n20 down P2Left\n", "s.txt:4:", "covered by PauseUI"},
                        // The match ends at frame 3602, the card and its ad a second later.
                        Case{ready + "3720 click Restart\n", "s.txt:3:", "covered by AdCard"}}) {
    Write("s.txt", c.script);
    // The run must reach frame 3720, which lies past the card's arrival at about 3602 + 60 = 3662,
    // so it lasts 3730 frames.
    RunResult r = Run("--headless --scene PlayerVsPlayer --frames 3730 --ads house --input s.txt");
    EXPECT_EQ(r.code, 2) << c.script;
    EXPECT_NE(r.err.find(c.where), std::string::npos) << c.script << " -> " << r.err;
    EXPECT_NE(r.err.find(c.cover), std::string::npos) << c.script << " -> " << r.err;
  }
}

TEST_F(EngineRunner, StopSignalsEndAHeadlessRunAndKeepTheTrace) {
  // The trace goes into a pipe: once its first event has come the game is
  // running, so the signal lands mid-run; the rest is read to its end.
  struct Case { int sig, code; const char* says; };
  // The codes follow the shell's habit of 128 plus the signal number: 128 + 2 = 130 and 128 + 15 =
  // 143.
  for (const Case& c : {Case{SIGINT, 130, "stopped by SIGINT"}, Case{SIGTERM, 143, "stopped by SIGTERM"}}) {
    SCOPED_TRACE(c.says);
    const std::string fifo = Path("t.fifo"), err = Path("err.txt"), data = Path("data");
    // Both cases use the same path, and mkfifo fails when the name already exists.
    std::filesystem::remove(fifo);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The test forks by itself instead of using Run because it needs the game's own process id
    // while the game is running. The child calls exec directly, so the signal reaches the game and
    // not a shell around it.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(fd, 2);
      setenv("SDL_VIDEODRIVER", "offscreen", 1);
      setenv("SDL_AUDIODRIVER", "dummy", 1);
      // Far more frames than the test waits for: only the signal ends it soon.
      execl(ZORBO_BINARY, ZORBO_BINARY, "--headless", "--frames", "100000000", "--trace", fifo.c_str(),
            "--data-dir", data.c_str(), static_cast<char*>(nullptr));
      // Reached only when exec fails. _exit keeps the child from running on into the rest of the
      // tests.
      _exit(127);
    }
    // Opening a FIFO for reading waits until the other side opens it for writing, so the test gets
    // past this line only once the game has opened its trace.
    std::FILE* trace = std::fopen(fifo.c_str(), "r");
    ASSERT_NE(trace, nullptr);
    std::string text;
    // Stops after the first whole line, which proves the game is producing events. The newline is
    // read but not stored, so it is added again after the signal is sent.
    for (int ch; (ch = std::fgetc(trace)) != EOF && ch != '\n';) text += char(ch);
    ASSERT_EQ(text.rfind("{\"f\":", 0), 0u) << text;
    kill(pid, c.sig);
    text += '\n';
    // The pipe has to be emptied before waitpid: a child that blocks on writing to a full pipe
    // would never exit, and both processes would wait forever.
    for (int ch; (ch = std::fgetc(trace)) != EOF;) text += char(ch);
    std::fclose(trace);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The game must catch the signal and exit by itself. Had the signal's default action killed
    // it, WIFEXITED would be false and there would be no exit code to compare.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), c.code);
    EXPECT_NE(Read(err).find(c.says), std::string::npos) << Read(err);
    // Every line whole: the last one ended before the file closed.
    EXPECT_EQ(text.back(), '\n');
    for (auto& l : Lines(text)) EXPECT_EQ(l.back(), '}') << l;
  }
}

TEST_F(EngineRunner, OutputsThatCannotBeWrittenFailTheRun) {
  // A trace on a full device.
  RunResult r = Run("--headless --frames 10 --trace /dev/full");
  // A failed write ends with 1, unlike refused arguments, which end with 2.
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("cannot write the trace file /dev/full"), std::string::npos) << r.err;
  // A screenshot larger than the files this run may write (a full disk to it)
  // fails whole: no cut-off picture is left behind.
  std::string cmd = "cd " + test_support::ShellQuote(dir_.path()) +
                    " && trap '' XFSZ && ulimit -f 400 && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
                    test_support::ShellQuote(ZORBO_BINARY) +
                    " --headless --frames 10 --screenshot 5:shot.png --data-dir data 2>err.txt";
  // The trap makes the shell ignore SIGXFSZ, and ignored signals stay ignored across exec. A write
  // beyond the ulimit then returns an error instead of killing the process, so the game can report
  // it and exit with 1.
  int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << rc;
  EXPECT_NE(Read(Path("err.txt")).find("cannot save screenshot shot.png"), std::string::npos)
      << Read(Path("err.txt"));
  // Compares only the start of each name, so a leftover such as shot.png with a suffix would be
  // caught too.
  for (auto& f : std::filesystem::directory_iterator(dir_.path()))
    EXPECT_EQ(f.path().filename().string().rfind("shot.png", 0), std::string::npos) << f.path();
}

TEST_F(EngineRunner, OutputsMayNotOverwriteTheScriptOrTheSavedProfile) {
  Write("s.txt", "1 quit\n");
  ASSERT_EQ(Run("--headless --frames 3").code, 0);  // the profile exists now
  // Gives the data folder a second name, so a check that compares only the spelling of paths would
  // miss link/profile.db.
  std::filesystem::create_symlink(Path("data"), Path("link"));
  // Holds the script's full text but only the names and sizes of the data files. A new, missing or
  // resized file shows up; a change that keeps the size does not.
  auto snapshot = [&] {
    std::string all = Read(Path("s.txt"));
    for (auto& f : std::filesystem::directory_iterator(Path("data")))
      all += f.path().filename().string() + "=" + std::to_string(std::filesystem::file_size(f.path())) + ";";
    return all;
  };
  const std::string before = snapshot();
  struct Case { std::string args, names; };
  // No folder named sub is made, so ./sub/../s.txt has to be recognized from the path itself. In
  // the data folder, other files and the folder as a whole are refused, not just the profile.
  for (const Case& c : {Case{"--trace s.txt", "the input script"},
                        Case{"--trace ./sub/../s.txt", "the input script"},
                        Case{"--screenshot 1:data/profile.png", "the data folder"},
                        Case{"--trace data/profile.db", "the data folder"},
                        Case{"--trace link/profile.db", "the data folder"},
                        Case{"--trace data", "the data folder"}}) {
    RunResult r = Run("--headless --frames 3 --input s.txt " + c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.err.find(c.names), std::string::npos) << c.args << " -> " << r.err;
  }
  // The refusal must come before an output is opened, because opening a file for writing would
  // already have emptied it.
  EXPECT_EQ(snapshot(), before);
}

TEST_F(EngineRunner, ScriptsFromStdinWithAMarkAndAnyLineEnds) {
  // Lines 1 and 2 must run (the match starts) for line 3 to be the one that fails.
  const std::string script =
      "\xEF\xBB\xBF" "1 click P1Select\r2 click P2Select\r\n5 click Nope\n";
  Write("s.txt", script);
  for (const std::string input : {"- < s.txt", "/dev/stdin < s.txt", "s.txt"}) {
    RunResult r = Run("--headless --scene PlayerVsPlayer --frames 10 --input " + input);
    EXPECT_EQ(r.code, 2) << input;
    // The source's name is left out of the match because it differs between standard input and a
    // file.
    EXPECT_NE(r.err.find(":3: no active button \"Nope\""), std::string::npos) << input << " -> " << r.err;
  }
  // A long, binary name is shown cut short and escaped.
  Write("s.txt", "1 click Bad\x01\xff" + std::string(5000, 'x') + "\n");
  RunResult r = Run("--headless --frames 3 --input - < s.txt");
  EXPECT_EQ(r.code, 2);
  // Bytes that cannot be printed appear as the text \x01 and \xff.
  EXPECT_NE(r.err.find("stdin:1: no active button \"Bad\\x01\\xffxxx"), std::string::npos) << r.err;
  // The name is over 5000 characters long, so a message below 300 shows that it was cut.
  EXPECT_LT(r.err.size(), 300u);
}

}  // namespace
