#include <gtest/gtest.h>

#include "TestPng.h"
#include "runtime/core/Core.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/RenderSystem.h"

namespace {
using runtime::GameObject;
using runtime::Material;
using runtime::MeshRenderer;

// Members are destroyed in reverse order, so the scene and its objects go before the content
// folder clears the roots and caches. Registering the components lets templates create a
// MeshRenderer from its type name.
struct RenderFixture : ::testing::Test {
  RenderFixture() { runtime::RegisterRenderComponents(); }
  testpng::ContentFolder content;
  runtime::Scene scene;
};

TEST_F(RenderFixture, PaintingOneRendererNeverPaintsAnotherThatSharesTheMaterial) {
  content.Text("Materials/Car.json", R"({"shader": "Lit", "color": "#ffffff", "mainTexture": "Texture/Cars/1"})");
  content.Png("Texture/Cars/1", 4, 4, 10, 20, 30);
  content.Png("Texture/Cars/2", 4, 4, 200, 0, 0);
  auto shared = Material::Load("Materials/Car");
  ASSERT_TRUE(shared);
  auto& a = GameObject::Create("a")->AddComponent<MeshRenderer>();
  auto& b = GameObject::Create("b")->AddComponent<MeshRenderer>();
  a.SetSharedMaterial(shared);
  b.SetSharedMaterial(shared);
  // The call to material() gives this renderer a copy of its own, and the texture goes into that
  // copy. drawMaterial() then returns the copy for a, while b, which has none, still gets the
  // shared one.
  a.material()->SetTexture("_MainTex", runtime::Texture::Load("Texture/Cars/2"));
  EXPECT_EQ(a.drawMaterial()->mainTexture()->path(), "Texture/Cars/2");
  EXPECT_EQ(b.drawMaterial()->mainTexture()->path(), "Texture/Cars/1");
  EXPECT_EQ(shared->mainTexture()->path(), "Texture/Cars/1");
  // The own copy is made once and reused.
  EXPECT_EQ(a.material().get(), a.material().get());
  EXPECT_NE(a.material().get(), shared.get());
}

TEST_F(RenderFixture, ContentBuildsRenderersAndCopiesKeepTheirOwnPaint) {
  content.Png("Texture/Cars/1", 2, 2, 0, 255, 0);
  content.Png("Texture/Cars/3", 2, 2, 0, 0, 255);
  content.Text("Materials/Car.json", R"({"mainTexture": "Texture/Cars/1"})");
  auto tmpl = runtime::ParseTemplate(R"({"name": "car", "components": [
      {"type": "MeshRenderer", "mesh": "Cylinder", "material": "Materials/Car"}]})", "car");
  ASSERT_TRUE(tmpl);
  GameObject* car = runtime::Instantiate(*tmpl);
  ASSERT_NE(car, nullptr);
  auto* r = car->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->mesh(), runtime::Mesh::Builtin("Cylinder"));
  // Building from a template must leave the renderer on the shared material; the first call to
  // material() below makes the copy.
  EXPECT_FALSE(r->hasOwnMaterial());
  r->material()->SetMainTexturePath("Texture/Cars/3");
  r->material()->SetColor({1, 0.5f, 0, 1});

  // This copies a live object, not the template, so the paint applied above has to come along with
  // it.
  GameObject* copy = runtime::Instantiate(*car);
  auto* rc = copy->GetComponent<MeshRenderer>();
  EXPECT_EQ(rc->drawMaterial()->mainTexturePath(), "Texture/Cars/3");
  EXPECT_EQ(rc->drawMaterial()->color(), glm::vec4(1, 0.5f, 0, 1));
  // Beneath their separate paint, both renderers still refer to the same loaded material.
  EXPECT_EQ(rc->sharedMaterial(), r->sharedMaterial());
  // The copy must have a material of its own, not a pointer to the original's, or this black would
  // show on r as well.
  rc->material()->SetColor({0, 0, 0, 1});
  EXPECT_EQ(r->drawMaterial()->color(), glm::vec4(1, 0.5f, 0, 1));
}

TEST_F(RenderFixture, MissingTextureLogsOnceAndDrawsMagenta) {
  // The capture has to exist before Instantiate, which is where the missing texture is reported.
  runtime::Log::Capture log;
  auto tmpl = runtime::ParseTemplate(R"({"name": "x", "children": [
      {"name": "a", "components": [{"type": "MeshRenderer", "mainTexture": "Texture/Nope"}]},
      {"name": "b", "components": [{"type": "MeshRenderer", "mainTexture": "Texture/Nope"}]}]})", "x");
  GameObject* x = runtime::Instantiate(*tmpl);
  ASSERT_NE(x, nullptr);
  // Two renderers name the same missing texture, but the failure is reported once, not once per
  // user.
  EXPECT_EQ(log.Count(runtime::LogLevel::Error), 1u);
  EXPECT_TRUE(log.Contains("Texture/Nope"));
  for (auto* r : x->GetComponentsInChildren<MeshRenderer>()) {
    ASSERT_TRUE(r->drawMaterial()->mainTexture());
    EXPECT_TRUE(r->drawMaterial()->mainTexture()->IsPlaceholder());
    EXPECT_EQ(r->drawMaterial()->mainTexture()->pixels()[0], 255);  // magenta: red and blue
    EXPECT_EQ(r->drawMaterial()->mainTexture()->pixels()[1], 0);
  }
  // The frame goes on: the renderer still draws, with the placeholder.
  runtime::RenderSystem rs;
  runtime::DrawList list;
  rs.BuildDrawList(list);
  ASSERT_EQ(list.meshes.size(), 2u);
  EXPECT_TRUE(list.meshes[0].texture->IsPlaceholder());
}

TEST_F(RenderFixture, MissingOrBrokenMaterialIsMagentaAndNamed) {
  content.Text("Materials/Broken.json", R"({"shader": "Shiny"})");
  struct Case {
    const char* path;
    const char* logPart;
  } cases[] = {{"Materials/None", "material not found: Materials/None"},
               {"Materials/Broken", "unknown shader"}};
  for (const Case& c : cases) {
    // A new capture for each case keeps a message from the first from satisfying the second.
    runtime::Log::Capture log;
    auto tmpl = runtime::ParseTemplate(
        std::string(R"({"name": "x", "components": [{"type": "MeshRenderer", "material": ")") + c.path + "\"}]}", "x");
    GameObject* x = runtime::Instantiate(*tmpl);
    ASSERT_NE(x, nullptr) << c.path;
    EXPECT_TRUE(log.Contains(c.logPart)) << c.path;
    // Here the magenta is the material's colour, while a missing texture shows it through the
    // placeholder's pixels.
    EXPECT_EQ(x->GetComponent<MeshRenderer>()->drawMaterial()->color(), glm::vec4(1, 0, 1, 1)) << c.path;
  }
}

TEST_F(RenderFixture, DrawListReadsStateAtDrawTimeAndSkipsHiddenRenderers) {
  auto& a = GameObject::Create("a")->AddComponent<MeshRenderer>();
  auto& b = GameObject::Create("b")->AddComponent<MeshRenderer>();
  a.material()->SetColor({1, 0, 0, 1});
  b.gameObject().SetActive(false);
  runtime::RenderSystem rs;
  runtime::DrawList list;
  rs.BuildDrawList(list);
  ASSERT_EQ(list.meshes.size(), 1u);
  EXPECT_EQ(list.meshes[0].color, glm::vec4(1, 0, 0, 1));
  a.transform().SetPosition({1, 2, 3});
  // The two ways of hiding are both covered: a is hidden by disabling its component, b earlier by
  // deactivating its whole object.
  a.SetEnabled(false);
  b.gameObject().SetActive(true);
  // The same list is passed again. It held a before and must now hold just b, so a build replaces
  // the old entries instead of adding to them.
  rs.BuildDrawList(list);
  ASSERT_EQ(list.meshes.size(), 1u);
  EXPECT_EQ(list.meshes[0].material, b.drawMaterial().get());
}

TEST_F(RenderFixture, SpritesReadTheirBordersFromTheSideFile) {
  content.Png("Atlas/Panel", 40, 20, 255, 255, 255);
  content.Text("Atlas/Panel.sprite.json", R"({"border": [8, 4, 8, 4]})");
  // The path is in lower case on purpose: lookup ignores case, and the side file is found along
  // with the picture.
  auto s = runtime::Sprite::Load("atlas/panel");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->size(), glm::vec2(40, 20));
  EXPECT_EQ(s->border(), glm::vec4(8, 4, 8, 4));
  runtime::Log::Capture log;
  EXPECT_FALSE(runtime::Sprite::Load("Atlas/Missing"));
  // The second attempt must not log again, so the count below stays at 1.
  EXPECT_FALSE(runtime::Sprite::Load("Atlas/Missing"));
  EXPECT_EQ(log.Count(runtime::LogLevel::Error), 1u);
  EXPECT_FALSE(runtime::Sprite::Find("Atlas/Other"));
  EXPECT_EQ(log.Count(runtime::LogLevel::Error), 1u);  // Find is silent: the caller logs its own line
}
}  // namespace
