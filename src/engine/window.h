#pragma once
// The SDL window and its drawing: a 1080x1920 canvas letterboxed into any window
// size. Also used hidden under SDL's offscreen driver for headless screenshots.
#include <memory>
#include <string>

namespace eng {

class Engine;

class Window {
 public:
  struct Options {
    bool visible = true;      // false: offscreen, for screenshots only
    bool software = false;    // force SDL's software renderer
    bool vsync = true;
    int width = 540, height = 960;  // initial window size
  };
  // nullptr with a message when no window can be made.
  static std::unique_ptr<Window> Create(const Options& o, std::string* error);
  // Whether a window made with those options will draw with our blitter
  // (hidden, software, or no GPU); SDL's video must be up.
  static bool DrawsWithBlitter(const Options& o);
  virtual ~Window() = default;
  // Platform events into the engine's input and UI (step 1 of the frame).
  virtual void PumpEvents(Engine& e) = 0;
  // The same while no frame runs (a scene waits for its files): presses and
  // keys are dropped, the window's own events still count.
  virtual void SkipInput(Engine& e) = 0;
  // The same while a shared match's frame waits for the partner's input, a
  // display tick or a few: presses and keys stay queued for the next frame
  // (a tap's lift landing on such a tick would be lost), the window's own
  // events still count.
  virtual void HoldInput(Engine& e) = 0;
  // Draws the world and the canvas and presents the frame.
  virtual void Draw(Engine& e) = 0;
  // Saves the last drawn frame as a PNG. False with a message on failure.
  virtual bool SaveScreenshot(const std::string& path, std::string* error) = 0;
  virtual bool CloseRequested() const = 0;
  // Presenting waits for the display's refresh, which then paces the frames.
  virtual bool PacedByDisplay() const = 0;
};

}  // namespace eng
