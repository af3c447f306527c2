// A sound loaded on the main thread while the picture workers decode: SDL
// settles its CPU features (and with them its audio converters) lazily, once
// per process, so the race is only there in a fresh process. Each try is a
// fresh copy of this program; every one must load its sound.
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/draw/asset_dir.h"
#include "engine/draw/picture_loader.h"

extern char** environ;

namespace {

const char* const kTryEnv = "ZORBO_SOUND_RACE_TRY";
const std::string kClip = "sounds/voice/en/00_welcome.ogg";  // mono: it needs converting

// Exit code of one fresh copy running the Try test.
int RunTry() {
  std::string filter = "--gtest_filter=PresentSoundRace.Try";
  char* argv[] = {const_cast<char*>("/proc/self/exe"), filter.data(), const_cast<char*>("--gtest_brief=1"), nullptr};
  std::vector<std::string> env = {std::string(kTryEnv) + "=1", "SDL_AUDIODRIVER=dummy"};
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(s.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, "/proc/self/exe", &fa, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// One try, in a copy made by the test below: the first frame's pictures
// decode on the workers while the main thread opens the device and plays.
TEST(PresentSoundRace, Try) {
  if (!std::getenv(kTryEnv)) GTEST_SKIP() << "run by EverySoundLoadsWhilePicturesDecode";
  std::vector<std::string> pictures;
  for (const char* p : {"ui/btn_bgm.png", "ui/btn_buy.png", "ui/btn_close.png", "ui/btn_continue.png",
                        "ui/btn_english.png", "ui/btn_flash.png", "ui/btn_home.png", "ui/bought.png"})
    pictures.push_back(p);
  eng::pictures::Prefetch(pictures);
  eng::SetLogQuiet(true);
  bool open = eng::audio::Open();
  ASSERT_TRUE(open);
  {
    eng::Engine e;
    eng::AudioSource* voice = e.CreateNode("Voice")->Add<eng::AudioSource>();
    voice->PlayOneShot({kClip, 0});
    EXPECT_GT(Mix_Playing(-1), 0) << "the clip did not load";
  }
  eng::pictures::Drop();
  eng::audio::CloseForExit();  // not Close: that sleeps out the device's buffers
}

TEST(PresentSoundRace, EverySoundLoadsWhilePicturesDecode) {
  if (std::getenv(kTryEnv)) GTEST_SKIP() << "a try itself";
  if (eng::audio::FileLength(eng::AssetPath(kClip)) <= 0) GTEST_SKIP() << "no voice clip";
  constexpr int kTries = 300;  // one in fifty or so lost its sound before
  int failed = 0, broken = 0;
  for (int i = 0; i < kTries; ++i) {
    int rc = RunTry();
    if (rc < 0) ++broken;
    else if (rc != 0) ++failed;
  }
  EXPECT_EQ(broken, 0) << "copies that could not run";
  EXPECT_EQ(failed, 0) << failed << " of " << kTries << " fresh runs lost their sound";
}
