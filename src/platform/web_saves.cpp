#include "platform/web_saves.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace plat {

void SavesWritten() {
#ifdef __EMSCRIPTEN__
  EM_ASM({
    if (Module.zorboSyncSaves) Module.zorboSyncSaves();
  });
#endif
}

}  // namespace plat
