// The host's screen as a phone's camera sees it: a headless screenshot of
// the Online scene's waiting host, read by zbar, gives the room's link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "relay/relay_fixture.h"
#include "support/png_shot.h"
#include "support/qr_read.h"
#include "support/temp_dir.h"

using namespace std::chrono_literals;

TEST(OnlineQr, TheHostsScreenshotReadsBackAsTheRoomsLink) {
  relay_test::Relay relay;
  ASSERT_TRUE(relay.up());
  test_support::TempDir tmp;
  std::filesystem::create_directories(tmp.path() + "/data");
  // The press comes at frame 10 and the shot at frame 140, so the relay's answer has 130 frames to
  // arrive and be drawn.
  std::ofstream(tmp.path() + "/host.txt") << "10 click Host\n";
  const std::string shot = tmp.path() + "/host.png";
  relay_test::Process p(ZORBO_BINARY, {"--headless", "--scene", "Online", "--relay", relay.url(), "--frames", "150",
                                       "--data-dir", tmp.path() + "/data", "--lang", "English", "--ads", "none",
                                       "--input", tmp.path() + "/host.txt", "--screenshot", "140:" + shot});
  // The room is also printed on stdout, which gives the test its expected code independently of
  // the picture.
  std::optional<std::string> room = p.ReadLine(15s);
  ASSERT_TRUE(room && room->starts_with("room ")) << p.Stderr();
  ASSERT_EQ(p.Wait(30s), 0) << p.Stderr();
  test_support::Shot png(shot);
  ASSERT_NE(png.s, nullptr) << shot;
  // Cutting five characters drops "room ", so "room ABCDEF" must scan as a link ending in
  // #join=ABCDEF. The vector holds one link, so a second code in the picture would fail too.
  EXPECT_EQ(test_support::ReadQrCodes(test_support::GreyOf(png.s), png.s->w, png.s->h),
            std::vector<std::string>{"http://127.0.0.1:8080/#join=" + room->substr(5)});
}
