/*
 * Checks the OBJ reader on text held in memory, then the loading of mesh files by name through the
 * cache and the renderer. The parser tests need no scene or files: ParseObj returns a mesh, or
 * null with a reason that names the line. The fixture tests write files into a content folder and
 * check that a good mesh is shared by everything that names it, and that a bad one costs one log
 * line and leaves the renderer without a mesh.
 */
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "TestPng.h"
#include "runtime/core/Core.h"
#include "runtime/render/Mesh.h"
#include "runtime/render/MeshRenderer.h"
#include "runtime/render/RenderComponents.h"

namespace {
using runtime::Mesh;

// The mesh cache outlives a test, and ContentFolder does not clear it. Without clearing it at both
// ends, a mesh or a remembered failure from one test's folder could answer for the same path in
// the next.
struct MeshFiles : ::testing::Test {
  MeshFiles() {
    runtime::RegisterRenderComponents();
    Mesh::ClearCache();
  }
  ~MeshFiles() override { Mesh::ClearCache(); }
  testpng::ContentFolder content;
  runtime::Scene scene;
};

// The face lists its corners as 1, 3, 2, 4, so vertices numbered by first use differ from the
// file's order. The g, usemtl and s lines must be passed over without an error.
constexpr const char* kQuad =
    "# a unit quad facing -z\n"
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
    "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
    "vn 0 0 -1\n"
    "g quad\nusemtl none\ns off\n"
    "f 1/1/1 3/3/1 2/2/1 4/4/1\n";
}  // namespace

TEST(MeshObj, ReadsCornersInEveryFormAndFansLargerFaces) {
  std::string why;
  auto quad = Mesh::ParseObj(kQuad, &why);
  ASSERT_TRUE(quad) << why;
  EXPECT_EQ(quad->vertices().size(), 4u);
  // A face of four corners becomes a fan around its first: 0, 1, 2 and then 0, 2, 3.
  EXPECT_EQ(quad->triangles(), (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
  // The second corner is 3/3/1, so vertex 1 carries the file's third uv, (1, 1).
  EXPECT_EQ(quad->uvs()[1], glm::vec2(1, 1));
  EXPECT_EQ(quad->normals()[0], glm::vec3(0, 0, -1));
  EXPECT_EQ(quad->boundsMax(), glm::vec3(1, 1, 0));

  // Negative indices count back from the last vertex; "v//n" has no uv; a corner used twice is
  // one vertex.
  auto tri = Mesh::ParseObj("v 0 0 0\nv 0 1 0\nv 1 0 0\nvn 0 0 1\nf -3//1 -2//1 -1//1\nf 1//1 2//1 3//1\n", &why);
  ASSERT_TRUE(tri) << why;
  // With three vertices read, -3 means 3 - 3 + 1 = 1, so both faces name the same corners: three
  // vertices, but six indices.
  EXPECT_EQ(tri->vertices().size(), 3u);
  EXPECT_EQ(tri->triangles().size(), 6u);
  EXPECT_EQ(tri->uvs()[2], glm::vec2(0, 0));

  // Without normals in the file they are computed from the winding (clockwise from the front):
  // this triangle faces -z, as the built-in quad does.
  auto bare = Mesh::ParseObj("v 0 0 0\nv 0 1 0\nv 1 0 0\nf 1 2 3\n", &why);
  ASSERT_TRUE(bare) << why;
  // The edges from the first corner are (0, 1, 0) and (1, 0, 0); their cross product is (0, 0,
  // -1).
  EXPECT_NEAR(glm::dot(bare->normals()[0], glm::vec3(0, 0, -1)), 1.0f, 1e-5f);
}

TEST(MeshObj, RefusesFilesThatNameWhatTheyDoNotHave) {
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "line 4"},         // no fourth vertex
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "line 4"},         // indices start at 1
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/2 2/1 3/1\n", "line 4"},   // uv that is not there
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\n", "line 4"}, // normal that is not there
      {"v 0 0 0\nv 1 0 0\nf 1 2\n", "line 3"},                    // two corners
      {"v 0 0\n", "line 1"},                                       // too few numbers
      {"v 0 zero 0\n", "line 1"},
      {"v 0 0 nan\n", "line 1"},
      {"v 0 0 0\n# nothing else\n", "no faces"},
      {"", "no faces"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(Mesh::ParseObj(c.text, &why), nullptr) << c.text;
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.text << " -> " << why;
  }
}

TEST_F(MeshFiles, ContentNamesAMeshFileByPathAndCopiesKeepIt) {
  content.Text("Meshes/Quad.obj", kQuad);
  auto a = Mesh::Load("Meshes/Quad");
  ASSERT_TRUE(a);
  // Comparing the pointers shows that both spellings give the same mesh object, not two equal
  // ones. The path keeps the spelling of the first load.
  EXPECT_EQ(Mesh::Load("meshes/QUAD"), a);  // shared, case ignored
  EXPECT_EQ(a->path(), "Meshes/Quad");

  auto tmpl = runtime::ParseTemplate(
      R"({"name": "Car", "components": [{"type": "MeshRenderer", "mesh": "Meshes/Quad"}]})", "car");
  ASSERT_TRUE(tmpl);
  runtime::GameObject* car = runtime::Instantiate(*tmpl);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->GetComponent<runtime::MeshRenderer>()->mesh(), a);
  runtime::GameObject* copy = runtime::Instantiate(*car);
  EXPECT_EQ(copy->GetComponent<runtime::MeshRenderer>()->mesh(), a);
  // The dump must name the mesh by its path, not only hold the geometry.
  EXPECT_NE(runtime::DumpComponent(*copy->GetComponent<runtime::MeshRenderer>()).find("Meshes/Quad"),
            std::string::npos);
}

TEST_F(MeshFiles, AMissingOrBrokenMeshLogsOneLineNamingItAndDrawsNothing) {
  content.Text("Meshes/Broken.obj", "v 0 0 0\nf 1 2 3\n");
  runtime::Log::Capture capture;
  auto& r = runtime::GameObject::Create("r")->AddComponent<runtime::MeshRenderer>();
  r.SetMeshName("Meshes/Missing");
  // Asking again for the same missing mesh adds no second line, so the two errors below are one
  // for each bad name.
  r.SetMeshName("Meshes/Missing");
  EXPECT_EQ(r.mesh(), nullptr);
  r.SetMeshName("Meshes/Broken");
  EXPECT_EQ(r.mesh(), nullptr);
  auto errors = capture.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Meshes/Missing"), std::string::npos);
  EXPECT_NE(errors[1].find("Broken.obj"), std::string::npos);
  EXPECT_NE(errors[1].find("line 2"), std::string::npos);
  // A built-in shape is still found by name.
  r.SetMeshName("cylinder");
  // The earlier failures leave the renderer usable, and built-in names ignore case too.
  EXPECT_EQ(r.mesh(), Mesh::Builtin("Cylinder"));
}
