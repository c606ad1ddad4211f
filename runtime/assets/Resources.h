#pragma once
// Resources: content by path, as the game names it ("Prefab/Panels/SkinPanel"), found under the
// content folders ignoring case and extension. Templates are parsed once and cached.
// A path that does not resolve yields none; the caller logs its own error line.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runtime {

class GameObject;
class Template;
class Transform;

class Resources {
public:
  // Content folders, searched in the order added (the first that has the path wins).
  static void AddRoot(const std::string& folder);
  static void ClearRoots();
  static const std::vector<std::string>& Roots();

  // The file of a resource path with one of the extensions (in preference order, with the dot:
  // ".png"); any extension when the list is empty. A path that already names its extension
  // matches that file.
  static std::optional<std::string> Resolve(std::string_view path,
                                            std::initializer_list<std::string_view> extensions = {});
  static std::optional<std::string> LoadText(std::string_view path);
  static std::optional<std::vector<uint8_t>> LoadBytes(std::string_view path);

  // A template (".json"); a broken one logs one error line naming the file and the problem.
  static std::shared_ptr<const Template> LoadTemplate(std::string_view path);
  // An instance of the template at `path` under `parent`; none when missing or broken.
  static GameObject* Instantiate(std::string_view path, Transform* parent = nullptr);
  // Builds every node of a scene file; the roots, empty when missing or broken.
  static std::vector<GameObject*> LoadScene(std::string_view path);

  // Forgets cached templates and the file index (content changed on disk).
  static void Refresh();
};

}  // namespace runtime
