#pragma once
// The real text engine: SDL_ttf with HarfBuzz shaping per script run and a font fallback chain
// (NotoSans, NotoSansArabic, NotoSansDevanagari, DroidSansFallback for CJK, DejaVuSans), found in
// the content's "Fonts/" folder first and then in Debian's font folders.
#include <memory>

#include "runtime/render/TextEngine.h"

namespace runtime {

// None when SDL_ttf cannot start or no font of the chain exists (one error line).
std::unique_ptr<TextEngine> MakeTtfTextEngine();

}  // namespace runtime
