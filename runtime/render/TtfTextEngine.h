#pragma once
// The real text engine: SDL_ttf with HarfBuzz shaping per run and GNU FriBidi for the order of a
// line's runs. Each text is drawn with the faces of the current language (LanguageFonts.h: the
// base Latin face, then the faces of the language's script, then the fallbacks), found in the
// content's "Fonts/" folder first and then in Debian's font folders, and each opened only when a
// text needs it.
#include <memory>

#include "runtime/render/TextEngine.h"

namespace runtime {

// None when SDL_ttf cannot start or no font of the chain exists (one error line).
std::unique_ptr<TextEngine> MakeTtfTextEngine();

}  // namespace runtime
