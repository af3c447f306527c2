#include "app/runner.h"

#include <SDL.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <thread>

#include "app/demo_scene.h"
#include "app/numbers.h"
#include "app/online_run.h"
#include "app/online_session.h"
#include "app/recorder.h"
#include "app/script.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/main_loop.h"
#include "engine/core/state_hash.h"
#include "engine/draw/picture_loader.h"
#include "engine/core/trace.h"
#include "engine/ui/ui.h"
#include "engine/window.h"
#include "fighters/ai_controller.h"
#include "net/relay_protocol.h"
#include "platform/prefs.h"
#include "profile/game_manager.h"
#include "profile/strings.h"
#include "scenes/scene_assets.h"
#include "scenes/scenes.h"

namespace {

// Beyond this the computer's chances are all at their caps long since.
constexpr long long kMaxComputerSkill = 1000000;

bool EndsWith(const std::string& s, const std::string& tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string UsageText() {
  return
      "usage: zorbo [--headless] [--scene NAME] [--frames N] [--seed S] [--fps F]\n"
      "             [--input FILE] [--trace FILE] [--record FILE] [--data-dir DIR]\n"
      "             [--lang Korean|English] [--ads house|none] [--installed-apps ID,ID]\n"
      "             [--screenshot FRAME:FILE.png]... [--computer-skill N] [--screen WxH]\n"
      "             [--trace-hash] [--relay URL (--online-host | --online-join CODE)]\n"
      "             [--page-url URL] [--help]\n"
      "\n"
      "  --headless            run without a window; every drawn frame lasts exactly 1/fps\n"
      "  --scene NAME          first scene (default Main)\n"
      "  --frames N            stop after N game frames (default: run until quit)\n"
      "  --seed S              seed of the random generator (default 1)\n"
      "  --fps F               headless display rate, 1..1000 (default 60); the game\n"
      "                        steps 60 times a second at any rate, and frame numbers\n"
      "                        (scripts, --frames, --screenshot, the trace) count game frames\n"
      "  --input FILE          input script: \"<frame> down|up|click <Button>\",\n"
      "                        \"<frame> key|keyup <Key>\", \"<frame> quit\", '#' comments\n"
      "  --trace FILE          write a JSON Lines trace of the run\n"
      "  --trace-hash          with --trace: a hash of the game's state once a second\n"
      "                        of game time ({\"ev\":\"hash\",\"frame\":N,\"value\":...})\n"
      "  --record FILE         window mode: write the play as an input script that\n"
      "                        --headless --input FILE replays to the same trace\n"
      "  --data-dir DIR        folder of the saved profile (default: the per-user folder)\n"
      "  --lang LANG           stand-in for the device language: Korean or English\n"
      "  --ads house|none      house ads, or no ad is ever ready\n"
      "  --installed-apps IDS  comma-separated app ids the installed-app query reports\n"
      "  --screenshot F:FILE   draw frame F offscreen and save it as a PNG (repeatable)\n"
      "  --computer-skill N    hold the computer fighter's skill level at N (0 to 1000000)\n"
      "  --screen WxH          the canvas's size in canvas pixels (default 1080x1920, a\n"
      "                        phone held upright); the scenes keep their 1080x1920 play\n"
      "                        area centred and their controls at the screen's edges. A\n"
      "                        smaller size is taken as a shape (390x844: 1080x2337)\n"
      "  --relay URL           the relay of online matches (ws://HOST:PORT/)\n"
      "  --online-host         headless: make a room on the relay, print \"room CODE\"\n"
      "                        and play the match of two devices as player 1\n"
      "  --online-join CODE    join room CODE and play as player 2 (headless: --frames\n"
      "                        and the script count from the shared match's first frame;\n"
      "                        in a window: the Online scene opens at joining it)\n"
      "  --page-url URL        the browser build's page, for the room's link and QR code\n"
      "  --help                show this text\n"
      "\n"
      "A bad flag or a bad script line stops with a message and exit code 2, and so\n"
      "does an output file (--trace, --screenshot) naming the input script or a file\n"
      "in the data folder. An output that cannot be written stops the run with exit\n"
      "code 1. SIGINT and SIGTERM end the run after the frame under way, the trace\n"
      "and the profile closed: exit code 130 and 143.\n";
}

bool ParseRunOptions(const std::vector<std::string>& args, RunOptions* o, bool* help,
                     std::string* error) {
  *help = false;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string flag = args[i];
    std::string value;
    bool inlineValue = false;
    if (size_t eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = flag.substr(eq + 1);
      flag = flag.substr(0, eq);
      inlineValue = true;
    }
    auto need = [&](std::string* v) {
      if (inlineValue) {
        *v = value;
        return true;
      }
      if (i + 1 >= args.size()) {
        *error = flag + " needs a value";
        return false;
      }
      *v = args[++i];
      return true;
    };
    auto noValue = [&]() {
      if (inlineValue) {
        *error = flag + " takes no value";
        return false;
      }
      return true;
    };

    std::string v;
    long long n = 0;
    if (flag == "--help" || flag == "-h") {
      if (!noValue()) return false;
      *help = true;
    } else if (flag == "--headless") {
      if (!noValue()) return false;
      o->headless = true;
    } else if (flag == "--scene") {
      if (!need(&v)) return false;
      if (v.empty()) return *error = "--scene needs a scene name", false;
      o->scene = v;
    } else if (flag == "--frames") {
      if (!need(&v)) return false;
      if (!app::ParseNumber(v, 0LL, 1LL << 40, &n))
        return *error = "--frames needs a whole number >= 0, got \"" + v + "\"", false;
      o->frames = n;
    } else if (flag == "--seed") {
      if (!need(&v)) return false;
      if (!app::ParseNumber(v, uint64_t{0}, UINT64_MAX, &o->seed))
        return *error = "--seed needs a whole number >= 0, got \"" + v + "\"", false;
      o->seedGiven = true;
    } else if (flag == "--fps") {
      if (!need(&v)) return false;
      if (!app::ParseNumber(v, 1LL, 1000LL, &n))
        return *error = "--fps needs a whole number from 1 to 1000, got \"" + v + "\"", false;
      o->fps = int(n);
    } else if (flag == "--screen") {
      if (!need(&v)) return false;
      eng::Screen s;
      if (!ParseScreenSize(v, &s))
        return *error = "--screen needs WIDTHxHEIGHT in canvas pixels (1080x2340), got \"" + v + "\"", false;
      o->screenW = s.width;
      o->screenH = s.height;
      o->screenGiven = true;
    } else if (flag == "--input") {
      if (!need(&v)) return false;
      if (v.empty()) return *error = "--input needs a file", false;
      o->inputFile = v;
    } else if (flag == "--trace") {
      if (!need(&v)) return false;
      if (v.empty()) return *error = "--trace needs a file", false;
      o->traceFile = v;
    } else if (flag == "--trace-hash") {
      if (!noValue()) return false;
      o->traceHash = true;
    } else if (flag == "--record") {
      if (!need(&v)) return false;
      if (v.empty()) return *error = "--record needs a file", false;
      o->recordFile = v;
    } else if (flag == "--data-dir") {
      if (!need(&v)) return false;
      if (v.empty()) return *error = "--data-dir needs a folder", false;
      o->dataDir = v;
    } else if (flag == "--lang") {
      if (!need(&v)) return false;
      if (v != "Korean" && v != "English")
        return *error = "--lang must be Korean or English, got \"" + v + "\"", false;
      o->lang = v;
    } else if (flag == "--ads") {
      if (!need(&v)) return false;
      if (v != "house" && v != "none")
        return *error = "--ads must be house or none, got \"" + v + "\"", false;
      o->ads = v;
    } else if (flag == "--installed-apps") {
      if (!need(&v)) return false;
      o->installedApps = v;
    } else if (flag == "--screenshot") {
      if (!need(&v)) return false;
      size_t colon = v.find(':');
      std::string fr = colon == std::string::npos ? "" : v.substr(0, colon);
      std::string file = colon == std::string::npos ? "" : v.substr(colon + 1);
      if (!app::ParseNumber(fr, 0LL, 1LL << 40, &n) || file.empty() || !EndsWith(file, ".png"))
        return *error = "--screenshot needs FRAME:FILE.png, got \"" + v + "\"", false;
      o->screenshots.push_back({n, file});
    } else if (flag == "--computer-skill") {
      if (!need(&v)) return false;
      if (!app::ParseNumber(v, 0LL, kMaxComputerSkill, &n))
        return *error = "--computer-skill needs a whole number from 0 to " + std::to_string(kMaxComputerSkill) +
                        ", got \"" + v + "\"", false;
      o->computerSkill = int(n);
    } else if (flag == "--relay") {
      if (!need(&v)) return false;
      if (!online::ParseWsUrl(v)) return *error = "--relay needs a ws:// or wss:// URL, got \"" + v + "\"", false;
      o->relay = v;
    } else if (flag == "--page-url") {
      if (!need(&v)) return false;
      if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)
        return *error = "--page-url needs an http:// or https:// URL, got \"" + v + "\"", false;
      o->pageUrl = v;
    } else if (flag == "--online-host") {
      if (!noValue()) return false;
      o->onlineHost = true;
    } else if (flag == "--online-join") {
      if (!need(&v)) return false;
      auto code = online::NormalizeCode(v);
      if (!code) return *error = "--online-join needs a room code of six letters, got \"" + v + "\"", false;
      o->onlineJoin = *code;
    } else {
      *error = "unknown flag \"" + args[i] + "\" (see zorbo --help)";
      return false;
    }
  }
  if (o->traceHash && o->traceFile.empty())
    return *error = "--trace-hash writes into the trace: give --trace FILE too", false;
  if (o->onlineHost && !o->onlineJoin.empty())
    return *error = "--online-host and --online-join exclude each other", false;
  if (o->Online() && o->headless && o->relay.empty())
    return *error = "--online-host and --online-join need --relay URL", false;
  if (o->onlineHost && !o->headless) return *error = "--online-host is for --headless runs", false;
  if (o->Online() && !o->recordFile.empty()) return *error = "an online run records nothing", false;
  if (!o->recordFile.empty() && o->headless)
    return *error = "--record records a window-mode play; a headless run already follows its --input", false;
  return true;
}

namespace {

struct SdlSession {
  bool up = false;
  ~SdlSession() {
    // No idle wait on the way out: the audio device is left to the exit
    // (closing it sleeps out its buffers), everything else is shut down.
    eng::audio::CloseForExit();
    if (up) SDL_QuitSubSystem(SDL_WasInit(0) & ~SDL_INIT_AUDIO);
  }
};

int Fail(int code, const std::string& msg) {
  std::cerr << "zorbo: " << msg << "\n";
  return code;
}

// The recording is an output file: besides the check every output file has
// (CheckOutputPaths), it must not be the trace nor a folder.
bool CheckRecordPath(const RunOptions& o, std::string* error) {
  const std::string& r = o.recordFile;
  if (r.empty()) return true;
  std::error_code ec;
  namespace fs = std::filesystem;
  if (!o.traceFile.empty() && fs::weakly_canonical(fs::absolute(r, ec), ec) ==
                                  fs::weakly_canonical(fs::absolute(o.traceFile, ec), ec))
    return *error = "--record " + r + " and --trace name the same file", false;
  if (fs::is_directory(r, ec)) return *error = "--record " + r + " is a folder", false;
  return true;
}

// SIGINT and SIGTERM end the run between frames, in every mode, so the trace
// and the profile are closed as after a quit. A second one ends it at once.
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int sig) {
  if (gStopSignal) {
    std::signal(sig, SIG_DFL);
    std::raise(sig);
    return;
  }
  gStopSignal = sig;
}

void CatchStopSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SDL would turn them into window events
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

// The shell's convention: 128 + the signal number (130 for SIGINT, 143 for SIGTERM).
int StoppedBySignal() {
  int sig = gStopSignal;
  return Fail(128 + sig, std::string("stopped by ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
}

}  // namespace

int RunZorbo(int argc, char** argv) {
  RunOptions opts;
  bool help = false;
  std::string err;
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!ParseRunOptions(args, &opts, &help, &err)) return Fail(2, err);
  if (help) {
    std::cout << UsageText();
    return 0;
  }
  if (!CheckOutputPaths(opts, &err)) return Fail(2, err);
  InputScript script;
  if (!opts.inputFile.empty() && !InputScript::Load(opts.inputFile, &script, &err))
    return Fail(2, err);
  if (script.seed) {  // a recording plays on the seed it was recorded with
    if (opts.seedGiven && opts.seed != *script.seed)
      return Fail(2, "--seed " + std::to_string(opts.seed) + " differs from the seed of " + opts.inputFile + " (" +
                         std::to_string(*script.seed) + ")");
    opts.seed = *script.seed;
  }
  if (!CheckRecordPath(opts, &err)) return Fail(2, err);

  CatchStopSignals();
  if (!opts.traceFile.empty() && !eng::Trace::Open(opts.traceFile, &err)) return Fail(2, err);
  struct TraceCloser {
    ~TraceCloser() { eng::Trace::Close(); }
  } traceCloser;

  if (opts.headless) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
  SdlSession sdl;

  if (!SetUpPlatform(opts, &err)) return Fail(2, err);
  if (opts.computerSkill >= 0) AiController::HoldDifficulty(opts.computerSkill);
  RegisterDemoScene();
  RegisterGameScenes();
  if (!eng::Engine::HasScene("Main") && eng::Engine::HasScene("Demo"))
    eng::Engine::RegisterScene("Main", eng::Engine::FindScene("Demo"));
  if (!eng::Engine::HasScene(opts.scene)) {
    std::string names;
    for (auto& s : eng::Engine::SceneNames()) names += (names.empty() ? "" : ", ") + s;
    return Fail(2, "no scene named \"" + opts.scene + "\" (scenes: " + names + ")");
  }

  auto engine = std::make_unique<eng::Engine>(
      eng::EngineOptions{opts.headless, opts.fps, opts.seed});
  engine->SetSceneGate(SceneAssetsReady);
  Recorder recorder;
  if (!opts.recordFile.empty()) {
    if (!recorder.Open(opts.recordFile, opts, &err)) return Fail(2, err);
    recorder.Attach(*engine);
  }

  if (opts.headless) {
    eng::Screen screen;
    screen.width = opts.screenW;
    screen.height = opts.screenH;
    engine->ui().SetScreen(screen);
  }
  // The online session lives for the whole run: the Online scene and the
  // matches it leads to reach it as the game's OnlineService.
  OnlineSession::Config oc;
  oc.relay = opts.relay.empty() ? ZORBO_RELAY_URL : opts.relay;
  oc.pageUrl = opts.pageUrl.empty() ? ZORBO_PAGE_URL : opts.pageUrl;
  oc.seed = opts.seed;
  oc.autoConfirm = opts.headless && opts.Online();
  oc.printRoom = opts.headless;
  if (!opts.headless && !opts.seedGiven) oc.seed = std::random_device{}() | uint64_t(std::random_device{}()) << 32;
  OnlineSession session(*engine, oc);
  OnlineService::Set(&session);
  struct ServiceReset {
    ~ServiceReset() { OnlineService::Set(nullptr); }
  } serviceReset;
  const bool onlineRun = opts.headless && opts.Online();
  if (onlineRun && !eng::CanWaitInLoop()) return Fail(2, "this build plays online from the page, not from the command line");
  if (onlineRun && !CheckOnlineScript(script, &err)) return Fail(2, err);

  // The rest of the start, in order. A page runs one step an animation frame,
  // so that no task of it holds the page for long (and the page's progress
  // stays up meanwhile); everywhere else they run at once, before the frames.
  const bool page = !opts.headless && eng::BrowserPacesFrames();
  int exitCode = 0;
  std::vector<std::function<bool()>> start;
  // The saved profile opens in steps of its own first: the title reads it.
  if (page) {
    for (int i = 0; i < plat::PrefsWarmUpSteps(); ++i) start.push_back([i] { return plat::WarmUpPrefs(i), true; });
    start.push_back([] { return plat::GuardedPrefs::HasKey(Strings::PrefsKey_GameLanguage), true; });
    start.push_back([] { return GameManager::Instance(), true; });
  }
  // Online flags: the Online scene goes into the room at once.
  const std::string firstScene = opts.Online() ? "Online" : opts.scene;
  // The first frame's pictures decode on worker threads while SDL, the
  // window and its renderer come up.
  const bool drawing = !opts.headless || !opts.screenshots.empty();
  start.push_back([&] {
    if (!engine->LoadSceneNow(firstScene)) return exitCode = Fail(2, "cannot load scene " + firstScene), false;
    if (opts.onlineHost) session.Host();
    if (!opts.onlineJoin.empty()) session.Join(opts.onlineJoin);
    if (drawing) eng::pictures::Prefetch(eng::pictures::ToDraw(*engine));
    return true;
  });
  start.push_back([&] {
    Uint32 sdlFlags = SDL_INIT_VIDEO | SDL_INIT_EVENTS | (opts.headless ? 0 : SDL_INIT_GAMECONTROLLER);
    if (SDL_Init(sdlFlags) != 0) {
      if (drawing) return exitCode = Fail(1, std::string("cannot start SDL: ") + SDL_GetError()), false;
    } else {
      sdl.up = true;
    }
    if (opts.headless) eng::audio::SkipDecodingWhenUnheard(true);
    // (a page's sound opens at the first tap or key, on the page's context)
    if (page) eng::audio::OpenOnFirstInput();
    else eng::audio::Open();
    return true;
  });
  std::unique_ptr<eng::Window> window;
  start.push_back([&] {
    if (!drawing) return true;
    eng::Window::Options wo;
    wo.visible = !opts.headless;
    if (opts.screenGiven) {  // a window of that shape, as tall as the default one
      wo.width = std::max(90, int(std::lround(double(wo.height) * opts.screenW / opts.screenH)));
    }
    eng::pictures::SetForBlitter(eng::Window::DrawsWithBlitter(wo));
    window = eng::Window::Create(wo, &err);
    if (!window) return exitCode = Fail(1, "cannot open a window: " + err), false;
    return true;
  });
  if (!page) {
    for (auto& s : start)
      if (!s()) return exitCode;
    start.clear();
  }

  auto stopped = [&] {
    if (gStopSignal && exitCode == 0) exitCode = StoppedBySignal();
    return gStopSignal != 0;
  };
  ScriptPlayer player(script);
  player.SkipMissingPresses(onlineRun);
  std::string scriptError;
  // An online run's script and --frames count display ticks from the shared
  // match's first frame, the ticks on which the game waits included.
  int64_t onlineTick = -1;
  auto scriptClock = [&](eng::Engine& e) { return onlineRun ? onlineTick : e.Frame(); };
  engine->SetHooks({
      [&](eng::Engine& e) {
        if (window) window->PumpEvents(e);
        if (onlineRun && onlineTick < 0) return;
        if (scriptError.empty() && !player.Apply(e, scriptClock(e), &scriptError)) {
          // Reported after the frame; nothing more of the script runs.
        }
      },
      [&](eng::Engine& e) {
        if (window) window->Draw(e);
      },
  });

  auto framesRanOut = [&] {
    if (onlineRun) return opts.frames >= 0 && onlineTick >= opts.frames;
    return opts.frames >= 0 && engine->Frame() >= opts.frames;
  };
  // (A page cannot close its tab: in a browser a quit leaves the game running.)
  // One game frame and what follows it; false when the run is over.
  auto gameFrame = [&]() -> bool {
    if (framesRanOut() || stopped()) return false;
    int64_t f = engine->Frame();
    engine->StepFrame();
    if (!scriptError.empty()) {
      exitCode = Fail(2, scriptError);
      return false;
    }
    TickPlatform(*engine);
    // The state at the end of each second of game time, for comparing runs.
    if (opts.traceHash && (f + 1) % engine->Options().gameRate == 0)
      eng::Trace::Event("hash", {{"frame", f}, {"value", eng::StateHashHex(eng::GameStateHash(*engine))}});
    if (!eng::Trace::WriteError().empty()) {
      exitCode = Fail(1, eng::Trace::WriteError());
      return false;
    }
    for (auto& [sf, path] : opts.screenshots) {
      if (sf != f || !window || (onlineRun && !session.MatchBegun())) continue;
      // The state game frame f left, not a display frame between two.
      engine->DrawGameState();
      if (!window->SaveScreenshot(path, &err)) {
        exitCode = Fail(1, "cannot save screenshot " + path + ": " + err);
        return false;
      }
    }
    return !(engine->QuitRequested() && !page) && !(window && window->CloseRequested());
  };

  // One display frame: its time passes, the game frames due by then run (60
  // a second whatever the display's rate), and a window draws once.
  const double frameBudget = 1.0 / 60.0;
  Uint64 freq = SDL_GetPerformanceFrequency();
  Uint64 last = SDL_GetPerformanceCounter();
  using SteadyClock = std::chrono::steady_clock;
  SteadyClock::time_point nextTick = SteadyClock::now();
  size_t started = 0;
  auto step = [&]() -> bool {
    if (started < start.size()) {
      if (!start[started++]()) return false;
      if (started == start.size()) last = SDL_GetPerformanceCounter();  // the start is no frame's time
      return true;
    }
    eng::audio::Update();
    session.Poll();
    if (onlineRun) {
      if (session.MatchBegun()) ++onlineTick;
      if (!session.MatchBegun() && session.stage() == OnlineService::Stage::Over) {
        exitCode = session.ExitCode() ? session.ExitCode() : 1;
        return false;
      }
      if (!session.MatchBegun() && session.SinceAsked() > 60) {
        eng::Trace::Event("online", {{"kind", "left"}});
        exitCode = Fail(1, "no online match started within 60 seconds");
        return false;
      }
    }
    if (framesRanOut() || stopped()) return false;
    // A scene waits for its files (the browser's background download): no
    // game frame runs, so the game's clock and an input script wait too; the
    // screen left behind stays drawn with the download's progress.
    if (engine->SceneWaiting() && !engine->EnterWaitingScene()) {
      if (window) {
        window->SkipInput(*engine);
        engine->Draw();
      }
      last = SDL_GetPerformanceCounter();  // the wait is no frame's time
      return !(window && window->CloseRequested());
    }
    double realDelta = 0;
    if (!opts.headless) {
      Uint64 now = SDL_GetPerformanceCounter();
      realDelta = double(now - last) / double(freq);
      last = now;
    }
    // A shared match's gate holds frames until both devices' inputs are in;
    // the frames it holds are dropped, never run later in a burst.
    for (int due = engine->BeginDisplayFrame(realDelta); due > 0 && !engine->SceneWaiting(); --due)
    {
      if (!engine->FrameGateOpen()) {
        // The window's own events still count (closing it, above all); a
        // press waits for the frame that runs.
        if (window && !opts.headless) window->HoldInput(*engine);
        break;
      }
      if (!gameFrame()) return false;
    }
    if (opts.headless) {
      // A headless device in a room keeps to real time, as its partner does.
      if (onlineRun || session.stage() != OnlineService::Stage::Idle) {
        nextTick += std::chrono::microseconds(16667);
        if (nextTick < SteadyClock::now() - std::chrono::milliseconds(250)) nextTick = SteadyClock::now();
        eng::WaitUntil(nextTick);
      } else {
        nextTick = SteadyClock::now();
      }
      return true;
    }
    engine->Draw();
    if (!page && !window->PacedByDisplay() && !framesRanOut()) {
      // Without vsync the loop would spin: keep to about 60 frames a second
      // (not after the last frame: nothing waits for it).
      double spent = double(SDL_GetPerformanceCounter() - last) / double(freq);
      if (spent < frameBudget) SDL_Delay(Uint32((frameBudget - spent) * 1000.0));
    }
    return true;
  };
  eng::RunMainLoop(step, !opts.headless);
  if (onlineRun && exitCode == 0) exitCode = session.ExitCode();
  session.Detach();
  if (!recorder.Finish(engine->Frame() - 1, &err) && exitCode == 0) exitCode = Fail(1, err);
  if (exitCode == 0) {
    for (auto& [sf, path] : opts.screenshots)
      if (sf >= engine->Frame())
        std::cerr << "zorbo: warning: the run ended before frame " << sf << "; " << path
                  << " was not saved\n";
  }
  engine.reset();
  window.reset();
  // The last events (the profile closing) and the file's own close can fail too.
  eng::Trace::Close();
  if (exitCode == 0 && !eng::Trace::WriteError().empty()) exitCode = Fail(1, eng::Trace::WriteError());
  return exitCode;
}
