#pragma once
// Material: how a surface is shaded: a shader kind, a colour and a main texture. Materials from
// content live under "Materials/" as JSON: {"shader": "Lit", "color": "#ffffff",
// "mainTexture": "Texture/Cars/1"}. Shared materials are never changed through a renderer: a
// renderer makes its own copy on the first write (see MeshRenderer::material()).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec4.hpp>

namespace runtime {

class Texture;

enum class ShaderKind {
  Lit,        // directional light + ambient
  Unlit,      // colour x texture
  UI,         // colour x texture, for UI images
  Grayscale,  // colour x texture, then turned grey (greyed-out buttons)
};

const char* ShaderKindName(ShaderKind kind);
bool ParseShaderKind(std::string_view name, ShaderKind& out);

class Material {
public:
  Material() = default;
  explicit Material(ShaderKind shader, glm::vec4 color = glm::vec4(1.0f)) : _shader(shader), _color(color) {}

  // The material at a resource path ("Materials/GrayMaterial"), loaded once and shared. Find is
  // silent when missing; Load writes one error line per missing or broken path.
  static std::shared_ptr<Material> Find(std::string_view path);
  static std::shared_ptr<Material> Load(std::string_view path);
  static void ClearCache();
  // A fresh copy (what a renderer writes to).
  std::shared_ptr<Material> Clone() const;

  ShaderKind shader() const { return _shader; }
  void SetShader(ShaderKind s) { _shader = s; ++_version; }
  const glm::vec4& color() const { return _color; }
  void SetColor(const glm::vec4& c) { _color = c; ++_version; }

  // The main texture; none draws plain colour. The path is what content names it by.
  const std::shared_ptr<Texture>& mainTexture() const { return _mainTexture; }
  void SetMainTexture(std::shared_ptr<Texture> texture);
  // Named texture properties; "_MainTex" is the main texture (the only one the shaders use).
  void SetTexture(std::string_view property, std::shared_ptr<Texture> texture);
  std::shared_ptr<Texture> GetTexture(std::string_view property) const;
  // Sets the main texture by resource path; a missing file logs once and shows the placeholder.
  void SetMainTexturePath(std::string_view path);
  const std::string& mainTexturePath() const { return _mainTexturePath; }

  const std::string& name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  // Resource path it was loaded from ("" for one made in code or a renderer's own copy).
  const std::string& path() const { return _path; }
  uint64_t version() const { return _version; }

  static const std::shared_ptr<Material>& DefaultLit();
  static const std::shared_ptr<Material>& DefaultUI();

private:
  ShaderKind _shader = ShaderKind::Lit;
  glm::vec4 _color{1.0f};
  std::shared_ptr<Texture> _mainTexture;
  std::string _mainTexturePath;
  std::string _name;
  std::string _path;
  uint64_t _version = 1;
};

}  // namespace runtime
