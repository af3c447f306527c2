// The JSON Lines trace and the log.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/engine_test_util.h"

namespace {

TEST(EngineTrace, EventsCarryTheClockAndTypedFields) {
  enginetest::CaptureTrace trace;
  // The clock is set by hand, so f, s and t are known values and do not depend on a running
  // engine.
  eng::Trace::SetClock(12, 10, 0.25);
  // The types given here decide how a value prints: a whole number has no decimal point and
  // monostate becomes null. Fields follow the clock and the event name in the order listed.
  eng::Trace::Event("state", {{"obj", std::string("Player1")},
                              {"n", int64_t(-3)},
                              {"x", 1.5},
                              {"ok", true},
                              {"none", std::monostate{}}});
  ASSERT_EQ(eng::Trace::Captured().size(), 1u);
  EXPECT_EQ(eng::Trace::Captured()[0],
            "{\"f\":12,\"s\":10,\"t\":0.25,\"ev\":\"state\",\"obj\":\"Player1\",\"n\":-3,"
            "\"x\":1.5,\"ok\":true,\"none\":null}");
}

TEST(EngineTrace, EscapesStringsAndKeepsUtf8) {
  EXPECT_EQ(eng::Trace::Escape("a\"b\\c\n\t\x01"), "a\\\"b\\\\c\\n\\t\\u0001");
  EXPECT_EQ(eng::Trace::Escape("골드"), "골드");
}

// A path or a saved text may hold any bytes; the line must stay valid UTF-8.
TEST(EngineTrace, BytesThatAreNotUtf8BecomeReplacementMarks) {
  // A byte that does not belong to a valid sequence gives one mark, and decoding goes on at the
  // next byte: the cut-off pair EA B4 gives two marks, and the quote after a lone C3 is still
  // escaped. The mark is the six-character escape text, not the character itself. "a\xFF" "b" is
  // split because a hex escape would otherwise take in the b.
  struct Case {
    const char* what;
    std::string in, out;
  } cases[] = {
      {"valid two, three and four bytes", "\xC3\xA9\xEA\xB4\x91\xF0\x9F\x98\x80",
       "\xC3\xA9\xEA\xB4\x91\xF0\x9F\x98\x80"},
      {"lone high byte", "a\xFF" "b", "a\\ufffdb"},
      {"stray continuation", "\x80", "\\ufffd"},
      {"cut short at the end", "x\xEA\xB4", "x\\ufffd\\ufffd"},
      {"cut short before ASCII", "\xC3\"", "\\ufffd\\\""},
      {"overlong slash", "\xC0\xAF", "\\ufffd\\ufffd"},
      {"overlong three bytes", "\xE0\x80\xAF", "\\ufffd\\ufffd\\ufffd"},
      {"surrogate half", "\xED\xA0\x80", "\\ufffd\\ufffd\\ufffd"},
      {"past U+10FFFF", "\xF4\x90\x80\x80", "\\ufffd\\ufffd\\ufffd\\ufffd"},
      {"Latin-1 path", "/tmp/caf\xE9/profile.db", "/tmp/caf\\ufffd/profile.db"},
  };
  for (const Case& c : cases) EXPECT_EQ(eng::Trace::Escape(c.in), c.out) << c.what;
}

TEST(EngineTrace, FileIsWrittenLineByLineAndLogsGoToIt) {
  auto path = std::filesystem::temp_directory_path() / "zorbo_engine_trace_test.jsonl";
  std::string err;
  ASSERT_TRUE(eng::Trace::Open(path.string(), &err)) << err;
  // The quiet switch outlives this test, so it is put back below. It does not keep logs out of the
  // trace.
  eng::SetLogQuiet(true);
  {
    eng::Engine e;
    e.RunFrame();
    eng::Log("fail ShowInterstitialAd");
    // Flushed at once: readable before the file is closed.
    std::ifstream in(path);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // The log is the file's first line, so neither the engine's start nor the plain frame wrote
    // one. The clock is that of frame 0: no physics step yet and 1/60 s gone.
    EXPECT_EQ(line, "{\"f\":0,\"s\":0,\"t\":0.0166666667,\"ev\":\"log\",\"text\":\"fail "
                    "ShowInterstitialAd\"}");
  }
  eng::Trace::Close();
  eng::SetLogQuiet(false);
  EXPECT_FALSE(eng::Trace::Enabled());
  // The reader was closed by the end of the block above and the trace by Close; some platforms
  // refuse to remove a file that is still open.
  std::filesystem::remove(path);
  EXPECT_FALSE(eng::Trace::Open("/nonexistent-dir/x/trace.jsonl", &err));
  // The error text must name the path, so that a failed open can be traced to its cause.
  EXPECT_NE(err.find("/nonexistent-dir/x/trace.jsonl"), std::string::npos);
}

}  // namespace
