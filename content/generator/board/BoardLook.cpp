/*
 * Builds a part as a child node and returns that child, so callers can go on to rotate it or
 * change its renderer.
 */
#include "content/generator/board/BoardLook.h"

namespace boardcontent {

content::Node& Part(content::Node& parent, const std::string& name, const char* mesh, float px, float py,
                    float pz, float sx, float sy, float sz, const char* color) {
  content::Node& n = parent.Child(name);
  n.Position(px, py, pz).Scale(sx, sy, sz);
  n.Add("MeshRenderer", {{"mesh", mesh}, {"color", content::Color(color)}});
  return n;
}

}  // namespace boardcontent
