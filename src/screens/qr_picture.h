#pragma once
// A QR code of a text as a picture: dark on light with its quiet zone, as
// large as `maxSide` allows in whole canvas pixels a module, drawn
// nearest-neighbour so every module keeps sharp edges (a camera reads it off
// the screen).
#include <string>

#include "engine/ui/ui.h"

class QrPicture : public eng::Image {
 public:
  // The largest side it may take, canvas pixels. Set before SetText: the
  // widget's size becomes the largest whole multiple of its modules within it.
  float maxSide = 600;

  // Shows the code of `text` (its colour and size are its own). False with a message (logged too) when the text
  // cannot be encoded; nothing is shown then. In the browser the encoder
  // arrives after the title: until it is in, this is true and the picture is
  // made in the first frame after it has come.
  bool SetText(const std::string& text, std::string* error = nullptr);
  const std::string& text() const { return text_; }
  bool Shown() const { return pixels != nullptr; }
  // Modules a side with the quiet zone, and canvas pixels a module; 0 while
  // nothing is shown.
  int Modules() const { return modules_; }
  int PixelsPerModule() const { return pixelsPerModule_; }

  void Update() override;

 private:
  bool Make(std::string* error);
  std::string text_;
  bool waiting_ = false;  // for the browser's encoder
  int modules_ = 0, pixelsPerModule_ = 0;
};
