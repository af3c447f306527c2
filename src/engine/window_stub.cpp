// Placeholder until the drawing layer lands: no window can be made.
#include "engine/window.h"

namespace eng {
std::unique_ptr<Window> Window::Create(const Options&, std::string* error) {
  if (error) *error = "no drawing layer in this build";
  return nullptr;
}
}  // namespace eng
