// quaro-content: makes the game's generated content (sounds now; textures and sprites as the
// screens that use them are built) into one folder that the game adds as a resource root.
#include <cstdio>
#include <string>

#include "content/generator/Sounds.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quaro-content OUTPUT_FOLDER\n");
    return 2;
  }
  std::string out = argv[1];
  if (!content::MakeSounds(out)) {
    std::fprintf(stderr, "quaro-content: cannot write the sounds under %s\n", out.c_str());
    return 1;
  }
  return 0;
}
