// The SDL window: a phone-shaped window whose canvas takes the window's shape
// (the 1080x1920 play area whole inside it, the scenes' controls at its edges),
// drawn into a target texture and scaled to the window. Hidden mode draws with
// the software renderer straight into a surface of the engine's screen size, so
// screenshots work without any display. A window without a GPU draws the same
// way into a surface and presents it as one texture: SDL's software renderer
// is many times slower on turned and scaled pictures than our blitter.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/trace.h"
#include "engine/draw/asset_dir.h"
#include "engine/draw/picture_loader.h"
#include "engine/draw/png_write.h"
#include "engine/draw/render_sdl.h"
#include "engine/draw/text_cache.h"
#include "engine/input/input_sdl.h"
#include "engine/ui/ui.h"
#include "engine/window.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace eng {

namespace {

// A desktop with no GPU device node: whatever GL there is runs on the CPU.
bool NoGpu(const char* driver) {
#if defined(__linux__) && !defined(__ANDROID__)
  if (!driver || (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0)) return false;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("card", 0) == 0 || name.rfind("renderD", 0) == 0) return false;
  }
  return true;
#else
  (void)driver;
  return false;
#endif
}

// No display (the offscreen driver) or no GPU.
bool CpuOnly() {
  const char* driver = SDL_GetCurrentVideoDriver();
  bool noDisplay = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
  return noDisplay || NoGpu(driver);
}

class SdlWindow : public Window {
 public:
  ~SdlWindow() override {
    draw_.reset();  // textures go before their renderer
    input_.reset();  // gamepads close before their subsystem
    if (canvas_) SDL_DestroyTexture(canvas_);
    if (surfaceRen_) SDL_DestroyRenderer(surfaceRen_);
    if (ren_) SDL_DestroyRenderer(ren_);
    if (win_) SDL_DestroyWindow(win_);
    if (surface_) SDL_FreeSurface(surface_);
    if (subsystems_) SDL_QuitSubSystem(subsystems_);
  }

  bool Init(const Window::Options& o, std::string* error) {
    visible_ = o.visible;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    if (!visible_) return InitHidden(error);

    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      return Fail(error, std::string("cannot start video: ") + SDL_GetError());
    subsystems_ |= SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
      subsystems_ |= SDL_INIT_GAMECONTROLLER;
    else
      Log(std::string("input: no gamepad support: ") + SDL_GetError());

    int w = std::max(o.width, 90), h = std::max(o.height, 160);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0 && h > usable.h * 0.92f) {
      int asked = h;
      h = std::max(160, int(usable.h * 0.9f));  // a small screen: keep the asked shape
      w = std::max(90, int(int64_t(w) * h / asked));
    }
#ifdef __EMSCRIPTEN__
    // Our drawing never tests depth: without the buffers the browser has
    // less to clear every frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
#endif
    Uint32 windowFlags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
#ifdef __EMSCRIPTEN__
    // Made for GL at once: the renderer would make the window again, and each
    // resize of the page's canvas costs tens of ms.
    windowFlags |= SDL_WINDOW_OPENGL;
#endif
    win_ = SDL_CreateWindow("Zorbo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, windowFlags);
    if (!win_) return Fail(error, std::string("cannot open the window: ") + SDL_GetError());
    SetIcon();

    uint32_t flags = SDL_RENDERER_TARGETTEXTURE | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    // With no display (the offscreen driver) a GPU renderer would go through
    // EGL for nothing, and with no GPU the system's GL would draw on the CPU
    // behind a shader compiler that costs a tenth of a second and tens of MiB
    // to start: draw with our blitter into the window's own surface there.
    // SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION still have the last word.
    bool cpuOnly = CpuOnly();
    if (cpuOnly) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // nor for the window surface
    if (!o.software && !cpuOnly) ren_ = SDL_CreateRenderer(win_, -1, flags | SDL_RENDERER_ACCELERATED);
    if (!ren_) ren_ = SDL_CreateRenderer(win_, -1, flags | SDL_RENDERER_SOFTWARE);
    if (!ren_) return Fail(error, std::string("cannot make a renderer: ") + SDL_GetError());
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(ren_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) return InitSoftware(error);
    canvas_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                kCanvasWidth, kCanvasHeight);
    if (!canvas_) return Fail(error, std::string("cannot make the canvas: ") + SDL_GetError());
    draw_ = std::make_unique<SdlRenderer>(ren_);
#ifdef __EMSCRIPTEN__
    // The page asks a software GPU's canvas to keep its pixels between frames
    // (zorbo-page.js): there frames draw again only what changed.
    draw_->SetChangesOnly(EM_ASM_INT({
      const gl = Module.preinitializedWebGLContext;
      return gl && gl.getContextAttributes().preserveDrawingBuffer ? 1 : 0;
    }) != 0);
#endif
    audio::Open();
    return true;
  }

  void PumpEvents(Engine& e) override { Pump(e, Inputs::Deliver); }
  void SkipInput(Engine& e) override { Pump(e, Inputs::Drop); }
  void HoldInput(Engine& e) override { Pump(e, Inputs::Hold); }

  enum class Inputs { Deliver, Drop, Hold };

  // Presses, moves and keys are delivered, dropped or left in SDL's queue;
  // the window's own events (size, focus, close) are handled in any case.
  void Pump(Engine& e, Inputs inputs) {
    if (!vibrates_) {
      e.input().SetVibrator([in = input_.get()](int ms) { in->Vibrate(ms); });
      vibrates_ = true;
    }
    int ww = kCanvasWidth, wh = kCanvasHeight;
    if (win_) {
      SDL_GetWindowSize(win_, &ww, &wh);
      if (!insetsRead_) ReadInsets();
      e.ui().SetScreen(WindowScreen(ww, wh));
    }
    Letterbox box = Letterbox::Fit(ww, wh, e.ui().screen().width, e.ui().screen().height);
    // Keys, text, mouse, gamepads and touch lie between these two in SDL's
    // numbering; held, all of them stay queued in order.
    constexpr Uint32 kFirstInput = SDL_KEYDOWN, kPastInput = SDL_CLIPBOARDUPDATE;
    if (inputs == Inputs::Hold) SDL_PumpEvents();
    auto next = [inputs](SDL_Event* ev) {
      if (inputs != Inputs::Hold) return SDL_PollEvent(ev) == 1;
      return SDL_PeepEvents(ev, 1, SDL_GETEVENT, SDL_FIRSTEVENT, kFirstInput - 1) == 1 ||
             SDL_PeepEvents(ev, 1, SDL_GETEVENT, kPastInput, SDL_LASTEVENT) == 1;
    };
    SDL_Event ev;
    while (next(&ev)) {
      if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_F11 && !ev.key.repeat && win_) {
        bool full = SDL_GetWindowFlags(win_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(win_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
      }
      if ((ev.type == SDL_RENDER_TARGETS_RESET || ev.type == SDL_RENDER_DEVICE_RESET) && draw_)
        draw_->ForgetStill();  // what was drawn into textures is gone
      if (ev.type == SDL_RENDER_DEVICE_RESET && !surface_) {  // only GPU renderers lose textures
        // The GPU lost every texture (a phone coming back from the background):
        // pictures and strings load again on use, the canvas is made anew.
        draw_->textures().Clear();
        draw_->texts().Clear();
        if (canvas_) SDL_DestroyTexture(canvas_);
        canvas_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, canvasW_, canvasH_);
        if (!canvas_) Log(std::string("window: cannot remake the canvas: ") + SDL_GetError());
        drawn_ = false;
      }
      // A browser clears its canvas when the page sets the canvas's size, even
      // to the size it had; that comes with a window event.
      if (ev.type == SDL_WINDOWEVENT && draw_) draw_->DrawWholeNext();
      if (ev.type == SDL_WINDOWEVENT && ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && win_) {
        // Any shape: the canvas takes the window's, the scenes lay out again.
        SDL_GetWindowSize(win_, &ww, &wh);
        ReadInsets();
        e.ui().SetScreen(WindowScreen(ww, wh));
        box = Letterbox::Fit(ww, wh, e.ui().screen().width, e.ui().screen().height);
      }
      bool input = ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP || ev.type == SDL_MOUSEMOTION ||
                   ev.type == SDL_MOUSEWHEEL || ev.type == SDL_FINGERDOWN || ev.type == SDL_FINGERUP ||
                   ev.type == SDL_FINGERMOTION || ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP ||
                   ev.type == SDL_TEXTINPUT || ev.type == SDL_CONTROLLERBUTTONDOWN ||
                   ev.type == SDL_CONTROLLERBUTTONUP || ev.type == SDL_CONTROLLERAXISMOTION;
      if (inputs == Inputs::Deliver || !input) input_->Handle(ev, e, box, ww, wh);
    }
  }

  void Draw(Engine& e) override {
    lastEngine_ = &e;
    bool entered = false;
    if (e.SceneLoads() != sceneDrawn_) {
      entered = drawn_;
      // A new scene: the pictures it shows that were never drawn decode on
      // the worker threads, and a shown window keeps its last frame until
      // they are ready (a few frames at most), so no frame stalls on them.
      sceneDrawn_ = e.SceneLoads();
      std::vector<std::string> fresh;
      for (std::string& p : pictures::ToDraw(e))
        if (!draw_->textures().Has(p)) fresh.push_back(std::move(p));
      // A page shows its own progress until the first frame is out, so the
      // first frame may wait for its pictures too.
      if ((drawn_ || kFirstFrameWaits) && !fresh.empty()) {
        pictures::Prefetch(fresh);
        waited_ = 0;
        toUpload_ = fresh;
      } else {
        // A page makes every new scene's frame ready first, fresh pictures or not.
        waited_ = kFirstFrameWaits ? 0 : kMaxWaitFrames;
      }
    }
    // Without worker threads (the browser) they decode here, then they go
    // up, and the frame's strings are rendered: one slice a drawn frame for
    // all of it, none in the frame that built the scene (a page's one thread
    // has just paid for that).
    sliceEnd_ = std::chrono::steady_clock::now() +
                std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(kDecodeSlice));
    waiting_ = visible_ && waited_ < kMaxWaitFrames &&
               ((kFirstFrameWaits && entered) || pictures::DecodeFor(kDecodeSlice) || SliceSpent() || UploadSome() ||
                WarmUpOnce() || SliceSpent() || PrepareSome(e));
    if (waiting_) {
      ++waited_;
      return;
    }
    waited_ = kMaxWaitFrames;
    toUpload_.clear();
    Paint(e);
#ifdef __EMSCRIPTEN__
    if (drawn_ && !pageTold_) {  // the page puts its progress away
      pageTold_ = true;
      EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
    }
#endif
  }

  // This drawn frame's slice of making ready is used up.
  bool SliceSpent() const { return kFirstFrameWaits && std::chrono::steady_clock::now() >= sliceEnd_; }

  // Once decoded, a browser's pictures go up to the GPU a few a frame too,
  // before the frame that shows them. True while it did some.
  bool UploadSome() {
#ifdef __EMSCRIPTEN__
    if (toUpload_.empty()) return false;
    while (!toUpload_.empty()) {
      draw_->textures().Get(toUpload_.back());
      toUpload_.pop_back();
      if (SliceSpent()) break;
    }
    return true;
#else
    return false;
#endif
  }

  // A page's new frame made ready a slice a frame (its strings above all,
  // rendered by FreeType for the first time), drawing nothing. True while
  // something was left.
  bool PrepareSome(Engine& e) {
#ifdef __EMSCRIPTEN__
    const double left = std::chrono::duration<double>(sliceEnd_ - std::chrono::steady_clock::now()).count();
    return !surface_ && !draw_->Prepare(e, left);
#else
    (void)e;
    return false;
#endif
  }

  // Before a page's first frame, a frame each: the fonts open, and the GL
  // programs of plain and pictured drawing compile and link (the page waits
  // for the GPU's compiler there), drawn a pixel wide into the canvas the
  // page still hides. True while it did some.
  bool WarmUpOnce() {
#ifdef __EMSCRIPTEN__
    if (drawn_ || warmed_ >= 3 || surface_) return false;
    switch (warmed_++) {
      case 0:
        draw_->texts().FontsAvailable();
        break;
      case 1: {
        SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
        SDL_Rect px{0, 0, 1, 1};
        SDL_RenderFillRect(ren_, &px);
        SDL_RenderFlush(ren_);
        break;
      }
      default:
        if (SDL_Texture* t = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
          SDL_Rect px{0, 0, 1, 1};
          SDL_RenderCopy(ren_, t, nullptr, &px);
          SDL_RenderFlush(ren_);
          SDL_DestroyTexture(t);
        }
        break;
    }
    return true;
#else
    return false;
#endif
  }

  void Paint(Engine& e) {
    if (!FitCanvas(e.ui().screen())) return;
#ifdef __EMSCRIPTEN__
    // In a browser every switch to the canvas texture makes WebGL wait for the
    // GPU: draw straight into the page's canvas, scaled and letterboxed.
    if (visible_ && !surface_) return PaintScaled(e);
#endif
    if (visible_ && !canvas_) return;  // lost with the device and not made again
    if (surface_) {
      draw_->DrawFrame(e);
      // A surface renderer: presenting just runs the queued drawing.
      SDL_RenderPresent(surfaceRen_ ? surfaceRen_ : ren_);
      drawn_ = true;
      if (!visible_) return;
      SDL_UpdateTexture(canvas_, nullptr, surface_->pixels, surface_->pitch);
    } else {
      SDL_SetRenderTarget(ren_, canvas_);
      draw_->DrawFrame(e);
      SDL_SetRenderTarget(ren_, nullptr);
    }
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(ren_, &ow, &oh);
    Letterbox box = Letterbox::Fit(ow, oh, canvasW_, canvasH_);
    SDL_FRect dst{box.x, box.y, box.w, box.h};
    // Bars only where the canvas leaves some (a software clear costs a whole
    // window of pixels).
    if (!surface_ || box.x > 0.5f || box.y > 0.5f || box.w < float(ow) - 0.5f || box.h < float(oh) - 0.5f) {
      SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
      SDL_RenderClear(ren_);
    }
    SDL_RenderCopyF(ren_, canvas_, nullptr, &dst);
    SDL_RenderPresent(ren_);
    drawn_ = true;
  }

#ifdef __EMSCRIPTEN__
  void PaintScaled(Engine& e) {
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(ren_, &ow, &oh);
    Letterbox box = Letterbox::Fit(ow, oh, canvasW_, canvasH_);
    float scale = box.w / float(canvasW_);
    SDL_RenderSetScale(ren_, scale, scale);
    SDL_Rect view{int(std::lround(box.x / scale)), int(std::lround(box.y / scale)), canvasW_, canvasH_};
    SDL_RenderSetViewport(ren_, &view);
    draw_->DrawFrame(e);
    SDL_RenderSetViewport(ren_, nullptr);
    SDL_RenderSetScale(ren_, 1, 1);
    // A whole frame's clear covers the whole canvas element: the bars go
    // black again (a frame of changes only leaves them as they are).
    SDL_SetRenderDrawColor(ren_, 0, 0, 0, 255);
    SDL_FRect bars[4] = {{0, 0, box.x, float(oh)},
                         {box.x + box.w, 0, float(ow) - box.x - box.w, float(oh)},
                         {0, 0, float(ow), box.y},
                         {0, box.y + box.h, float(ow), float(oh) - box.y - box.h}};
    for (const SDL_FRect& r : bars)
      if (draw_->DrewWhole() && r.w > 0.5f && r.h > 0.5f) SDL_RenderFillRectF(ren_, &r);
    SDL_RenderPresent(ren_);
    drawn_ = true;
  }
#endif

  bool SaveScreenshot(const std::string& path, std::string* error) override {
    if (waiting_ && lastEngine_) {  // the frame asked for, not the one still shown
      Paint(*lastEngine_);
      waiting_ = false;
    }
    if (!drawn_) return Fail(error, "no frame has been drawn yet");
    // The canvas is opaque: an RGB file, written by our fast encoder (the
    // library's default compression takes several times longer).
    if (surface_)
      return WritePng(path, static_cast<const uint32_t*>(surface_->pixels), surface_->w, surface_->h,
                      surface_->pitch, error);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, canvasW_, canvasH_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) return Fail(error, std::string("out of memory for the screenshot: ") + SDL_GetError());
    SDL_SetRenderTarget(ren_, canvas_);
    int rc = SDL_RenderReadPixels(ren_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch);
    SDL_SetRenderTarget(ren_, nullptr);
    if (rc != 0) {
      SDL_FreeSurface(shot);
      return Fail(error, std::string("cannot read the frame: ") + SDL_GetError());
    }
    bool ok = WritePng(path, static_cast<const uint32_t*>(shot->pixels), shot->w, shot->h, shot->pitch, error);
    SDL_FreeSurface(shot);
    return ok;
  }

  bool CloseRequested() const override { return input_->CloseRequested(); }
  bool PacedByDisplay() const override {
    SDL_RendererInfo info;
    return visible_ && !surface_ && ren_ && SDL_GetRendererInfo(ren_, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC);
  }

 private:
  // The canvas for a window of that size, inside the page's safe area in a browser.
  Screen WindowScreen(int ww, int wh) const {
    return Screen::Fill(float(ww), float(wh), insets_[0], insets_[1], insets_[2], insets_[3]);
  }

  // The page's safe-area insets (left, top, right, bottom) in CSS pixels, the
  // window's units: a notch, rounded corners, a home bar. The page gives
  // them as the padding of an element (env(safe-area-inset-*)).
  void ReadInsets() {
    insetsRead_ = true;
#ifdef __EMSCRIPTEN__
    for (int side = 0; side < 4; ++side)
      insets_[side] = float(EM_ASM_DOUBLE(
          {
            const el = document.getElementById('safe-area');
            if (!el) return 0;
            const s = getComputedStyle(el);
            const v = parseFloat($0 == 0 ? s.paddingLeft : $0 == 1 ? s.paddingTop : $0 == 2 ? s.paddingRight : s.paddingBottom);
            return isFinite(v) ? v : 0;
          },
          side));
#endif
  }

  // The canvas drawn into takes the screen's size: made again when it changes.
  bool FitCanvas(const Screen& s) {
    if (s.width == canvasW_ && s.height == canvasH_) return true;
    const int w = s.width, h = s.height;
    if (surface_) {  // our blitter draws into a surface of the canvas's size
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_Renderer* into = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
      SDL_Texture* shown = nullptr;
      if (into && visible_) {
        shown = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
        if (shown) SDL_SetTextureBlendMode(shown, SDL_BLENDMODE_NONE);
      }
      if (!into || (visible_ && !shown)) {
        if (into) SDL_DestroyRenderer(into);
        if (surface) SDL_FreeSurface(surface);
        return Refit(w, h);
      }
      draw_->Retarget(into, surface);
      if (visible_) {
        SDL_DestroyTexture(canvas_);
        canvas_ = shown;
        SDL_DestroyRenderer(surfaceRen_);
        surfaceRen_ = into;
      } else {
        SDL_DestroyRenderer(ren_);
        ren_ = into;
      }
      SDL_FreeSurface(surface_);
      surface_ = surface;
    } else {
#ifndef __EMSCRIPTEN__  // a browser draws straight into the page's canvas
      SDL_Texture* t = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!t) return Refit(w, h);
      if (canvas_) SDL_DestroyTexture(canvas_);
      canvas_ = t;
#endif
      draw_->ForgetStill();
    }
    canvasW_ = w;
    canvasH_ = h;
    drawn_ = false;
    return true;
  }

  // Out of memory for a canvas that size: the old one stays and is shown scaled.
  bool Refit(int w, int h) {
    if (!refitLogged_) Log("window: cannot make a canvas of " + std::to_string(w) + "x" + std::to_string(h) +
                           ": " + SDL_GetError() + "; keeping the old one");
    refitLogged_ = true;
    return surface_ || canvas_;
  }

  bool InitHidden(std::string* error) {
    // Events still flow (a quit signal) when a video driver is there; none is needed.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) subsystems_ |= SDL_INIT_EVENTS;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return Fail(error, std::string("cannot make the offscreen canvas: ") + SDL_GetError());
    ren_ = SDL_CreateSoftwareRenderer(surface_);
    if (!ren_) return Fail(error, std::string("cannot make a software renderer: ") + SDL_GetError());
    draw_ = std::make_unique<SdlRenderer>(ren_, surface_);
    return true;
  }

  // The window's renderer is SDL's software one: draw into a canvas surface
  // with our blitter and hand it to the window as one streaming texture.
  bool InitSoftware(std::string* error) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kCanvasWidth, kCanvasHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return Fail(error, std::string("cannot make the canvas: ") + SDL_GetError());
    surfaceRen_ = SDL_CreateSoftwareRenderer(surface_);
    if (!surfaceRen_) return Fail(error, std::string("cannot make a software renderer: ") + SDL_GetError());
    canvas_ = SDL_CreateTexture(ren_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kCanvasWidth,
                                kCanvasHeight);
    if (!canvas_) return Fail(error, std::string("cannot make the canvas: ") + SDL_GetError());
    SDL_SetTextureBlendMode(canvas_, SDL_BLENDMODE_NONE);  // opaque: a plain copy
    draw_ = std::make_unique<SdlRenderer>(surfaceRen_, surface_);
    audio::Open();
    return true;
  }

  void SetIcon() {
    std::string p = AssetPath("ui/icon.png");
    SDL_RWops* f = SDL_RWFromFile(p.c_str(), "rb");
    if (!f) return;  // no icon in this asset set
    if (SDL_Surface* icon = IMG_Load_RW(f, 1)) {
      SDL_SetWindowIcon(win_, icon);
      SDL_FreeSurface(icon);
    }
  }

  static bool Fail(std::string* error, const std::string& msg) {
    if (error) *error = msg;
    return false;
  }

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  static constexpr int kMaxWaitFrames = 60;  // a slice a frame on the page's one thread
  static constexpr bool kFirstFrameWaits = true;
#else
  static constexpr int kMaxWaitFrames = 20;
  static constexpr bool kFirstFrameWaits = false;  // nothing drawn yet to keep
#endif
  static constexpr double kDecodeSlice = 0.012;  // seconds of decoding in a drawn frame
  int canvasW_ = kCanvasWidth, canvasH_ = kCanvasHeight;  // of the canvas drawn into
  float insets_[4] = {0, 0, 0, 0};
  bool insetsRead_ = false;
  bool pageTold_ = false;
  std::vector<std::string> toUpload_;  // of the frame kept waiting
  std::chrono::steady_clock::time_point sliceEnd_;  // of this drawn frame's making ready
  int warmed_ = 0;  // steps of WarmUpOnce done
  bool refitLogged_ = false;
  bool visible_ = true;
  bool drawn_ = false;
  uint64_t sceneDrawn_ = 0;  // the engine's scene loads at the last draw
  int waited_ = kMaxWaitFrames;  // frames the last frame has been kept for
  bool waiting_ = false;     // the last Draw kept the old frame
  Engine* lastEngine_ = nullptr;
  uint32_t subsystems_ = 0;
  SDL_Window* win_ = nullptr;
  SDL_Renderer* ren_ = nullptr;         // the window's renderer (hidden: the canvas surface's)
  SDL_Renderer* surfaceRen_ = nullptr;  // a software window's renderer into surface_
  SDL_Surface* surface_ = nullptr;      // the canvas, when drawn by our blitter
  SDL_Texture* canvas_ = nullptr;
  std::unique_ptr<SdlRenderer> draw_;
  std::unique_ptr<SdlInput> input_ = std::make_unique<SdlInput>();
  bool vibrates_ = false;  // the engine's buzz reaches input_
};

}  // namespace

bool Window::DrawsWithBlitter(const Options& o) {
  // An explicit render driver may pick GL after all: the pictures then go
  // through surfaces (the renderer decodes again what it cannot use).
  const char* hint = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (hint && *hint && std::strcmp(hint, "software") != 0) return !o.visible;
  return !o.visible || o.software || CpuOnly();
}

std::unique_ptr<Window> Window::Create(const Options& o, std::string* error) {
  auto w = std::make_unique<SdlWindow>();
  if (!w->Init(o, error)) return nullptr;
  return w;
}

}  // namespace eng
