/*
 * Follows content from the builder to the running game: Node trees become JSON, Output checks and
 * writes them, and the runtime parses and instantiates the result. Some tests stay in memory,
 * while others write to a temporary folder, add it as a resource root and load it back. Output
 * reports trouble in two steps: a bad path, reference or shader is refused at the call, but a
 * missing resource is found only by CheckResources, after everything has been written. Resource
 * roots, caches and the list of named resource paths are shared between tests, so tests that
 * depend on them reset them first.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/generator/Output.h"
#include "content/generator/Picture.h"
#include "content/generator/Template.h"
#include "content/generator/UiFields.h"
#include "runtime/assets/Resources.h"
#include "runtime/core/Core.h"
#include "runtime/render/Material.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/Sprite.h"
#include "runtime/render/Texture.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"

namespace fs = std::filesystem;
using content::Node;
using content::Ref;
using content::Picture;
using content::Vec;

namespace {

// Components are looked up by name when a template is built, so they must be registered before any
// Instantiate call. SetUp runs for each test, which means that registration is repeated within one
// process.
struct BuiltContent : ::testing::Test {
  void SetUp() override {
    runtime::RegisterCoreComponents();
    runtime::RegisterRenderComponents();
    runtime::RegisterUiComponents();
  }
};

// The process id and test name keep test processes running side by side apart, and the tag
// separates two folders of one test. Anything already there is deleted first. Call it only from a
// running test, because current_test_info() is null outside one.
fs::path TempFolder(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() /
                 ("quaro_content_" + std::to_string(::getpid()) + "_" + tag + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Binary mode keeps line endings as they were written. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A small card: a few placed nodes, components with plain and reference fields.
Node Card() {
  Node root("Card");
  root.Layer("UI").Position(1, 2, 3).Rotation(0, 90, 0).Scale(2);
  Node& main = root.Child("main");
  // The image's kind is written as "imageType", although the runtime member is `type`, because
  // CheckTemplate refuses a field named "type".
  main.Add("RectTransform", {{"sizeDelta", Vec(300, 200)}}).Add("Image", {{"imageType", 1}});
  main.Child("label").Add("Text", {{"text", "hello"}, {"fontSize", 48}});
  // References are paths that start below the root, so "main/go" is this very node and "Card" does
  // not appear in them. The listener switches off its sibling, the label, when the button is
  // clicked.
  main.Child("go")
      .Add("Image", {{"color", content::Color("#ff880080")}})
      .Add("Button", {{"targetGraphic", Ref("main/go")},
                      {"onClick", content::List({{{"target", Ref("main/label")},
                                                  {"method", "GameObject.SetActive"},
                                                  {"argument", "false"}}})}});
  root.Child("hidden").Active(false);
  return root;
}

}  // namespace

TEST_F(BuiltContent, BuiltTemplate_InstantiatesWithItsPlacementComponentsAndReferences) {
  // Going through text rather than handing over the tree tests the writer and the parser together.
  // The text is also printed if the card cannot be built.
  std::string json = Card().ToJson().dump();
  auto tmpl = runtime::ParseTemplate(json, "card");
  ASSERT_TRUE(tmpl);
  runtime::Scene scene;
  runtime::GameObject* card = runtime::Instantiate(*tmpl);
  ASSERT_NE(card, nullptr) << json;

  EXPECT_EQ(card->name(), "Card");
  EXPECT_EQ(card->layer(), runtime::Layers::NameToLayer("UI"));
  EXPECT_EQ(card->transform().localPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(card->transform().localScale(), glm::vec3(2, 2, 2));
  EXPECT_NEAR(card->transform().localEulerAngles().y, 90.0f, 1e-3f);
  EXPECT_FALSE(card->transform().Find("hidden")->gameObject().activeSelf());

  runtime::GameObject& go = card->transform().Find("main/go")->gameObject();
  runtime::GameObject& label = card->transform().Find("main/label")->gameObject();
  auto* button = go.GetComponent<runtime::Button>();
  ASSERT_NE(button, nullptr);
  // The template names only a node; the field's type picks the component on it, here the Image.
  EXPECT_EQ(button->targetGraphic.Get(), go.GetComponent<runtime::Image>());
  // The colour string holds red, green, blue and alpha: 0x88 is 136 and 0x80 is 128, each divided
  // by 255.
  EXPECT_EQ(go.GetComponent<runtime::Image>()->color, glm::vec4(1.0f, 136 / 255.0f, 0.0f, 128 / 255.0f));
  EXPECT_EQ(label.GetComponent<runtime::Text>()->text, "hello");
  EXPECT_EQ(label.GetComponent<runtime::Text>()->fontSize, 48);
  EXPECT_EQ(card->transform().Find("main")->gameObject().GetComponent<runtime::Image>()->type,
            runtime::ImageType::Sliced);
  // The authored listener reaches the label of this copy.
  button->onClick.Invoke();
  EXPECT_FALSE(label.activeSelf());
}

TEST(TemplateBuilder, ChecksEveryReferenceAgainstTheTemplatesNodes) {
  struct Case {
    const char* ref;
    bool sound;
  };
  // Paths are walked from the root's children, so "main/ok" is found and a bare "ok" is not. An
  // empty step, as in "main//ok", is skipped. Two kinds pass unchecked because their target lies
  // outside this template: paths with a leading slash, and paths that lead into an instance.
  const Case cases[] = {
      {"", true},           {".", true},           {"main", true},           {"main/ok", true},
      {"main//ok", true},   {"main/nope", false},  {"nope", false},          {"ok", false},
      {"/UIRoot/Top", true},  // a node of the scene, not of the template
      {"shared/inner/deep", true},  // inside another template's instance: not known here
      {"main/ok/deeper", false},
  };
  for (const Case& c : cases) {
    Node root("Root");
    root.Child("main").Child("ok");
    root.ChildInstance("Prefab/Other", "shared");
    root.Add("Button", {{"targetGraphic", Ref(c.ref)}});
    content::TakeResourcePaths();
    auto problems = content::CheckTemplate(root);
    EXPECT_EQ(problems.empty(), c.sound) << "ref '" << c.ref << "'";
    // EXPECT_EQ does not stop the test, so the list is checked again before its first entry is
    // read. The message must quote the reference so that an author can find it.
    if (!c.sound && !problems.empty()) EXPECT_NE(problems[0].find(c.ref), std::string::npos) << problems[0];
  }
}

TEST(TemplateBuilder, RefusesInstancesWithTheirOwnPartsAndFieldsNamedType) {
  // An instance takes its contents from the other template, so adding a child to it is refused.
  // The tree holds exactly two mistakes, and both must be reported in one pass.
  Node root("Root");
  Node& inst = root.ChildInstance("Prefab/Other", "shared");
  inst.Child("extra");
  root.Add("Image", {{"type", "Image"}});
  auto problems = content::CheckTemplate(root);
  ASSERT_EQ(problems.size(), 2u);
  // Counting matches instead of indexing leaves the order of the two problems open.
  auto mentions = [&](const std::string& what) {
    return std::count_if(problems.begin(), problems.end(),
                         [&](const std::string& p) { return p.find(what) != std::string::npos; });
  };
  EXPECT_EQ(mentions("an instance of Prefab/Other"), 1);
  EXPECT_EQ(mentions("field named \"type\""), 1);
}

TEST_F(BuiltContent, InstanceNodes_NestAnotherTemplateWithOverrides) {
  fs::path dir = TempFolder("nest");
  // Paths named by earlier tests are taken and dropped before any node is built, so they are not
  // counted against this output.
  content::TakeResourcePaths();
  content::Output out(dir.string());
  Node inner("Inner");
  inner.Add("Image").Child("deep");
  Node outer("Outer");
  // The name, position and active flag given here belong to the instance and replace those of
  // Inner's own root; its child "deep" still comes from Inner.
  outer.ChildInstance("Prefab/Inner", "renamed").Position(0, 5, 0).Active(false);
  outer.Add("Button", {{"targetGraphic", Ref("renamed")}});
  ASSERT_TRUE(out.Template("Prefab/Inner", inner));
  ASSERT_TRUE(out.Template("Prefab/Outer", outer));
  // This must follow both Template calls, since Outer names Prefab/Inner. With an empty list of
  // other folders, only what this Output wrote can satisfy a path.
  out.CheckResources({});
  // The message is evaluated only when the check fails, so errors()[0] is not touched while the
  // list is empty.
  EXPECT_TRUE(out.errors().empty()) << out.errors()[0];

  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(dir.string());
  runtime::Scene scene;
  runtime::GameObject* o = runtime::Resources::Instantiate("Prefab/Outer");
  // The roots are cleared before the next ASSERT, which would leave the function at once on
  // failure and let the folder linger as a root for later tests.
  runtime::Resources::ClearRoots();
  ASSERT_NE(o, nullptr);
  runtime::Transform* renamed = o->transform().Find("renamed");
  ASSERT_NE(renamed, nullptr);
  EXPECT_NE(renamed->Find("deep"), nullptr);
  EXPECT_EQ(renamed->localPosition().y, 5.0f);
  EXPECT_FALSE(renamed->gameObject().activeSelf());
  fs::remove_all(dir);
}

TEST(ContentOutput, KeepsUnchangedFilesCatchesDoubleWritesAndDropsWhatIsNoLongerMade) {
  fs::path dir = TempFolder("out");
  // The manifest sits beside the folder, not inside it, so it has to be removed separately at the
  // end.
  std::string manifest = dir.string() + ".files";
  {
    content::Output out(dir.string());
    EXPECT_TRUE(out.File("A/one.txt", "1"));
    EXPECT_TRUE(out.File("A/two.txt", "2"));
    EXPECT_TRUE(out.File("B/C/four.txt", "4"));
    // A second write to the same path within one run is refused even though the text differs. It
    // is recorded as an error and does not count as a change, so the total stays at three.
    EXPECT_FALSE(out.File("A/two.txt", "again"));
    ASSERT_EQ(out.errors().size(), 1u);
    EXPECT_NE(out.errors()[0].find("A/two.txt"), std::string::npos);
    EXPECT_EQ(out.filesChanged(), 3u);
    out.FinishManifest(manifest);
  }
  auto stamp = fs::last_write_time(dir / "A/one.txt");
  // Moving the time back by an hour makes a rewrite visible even where the file clock is coarse.
  fs::last_write_time(dir / "A/one.txt", stamp - std::chrono::hours(1));
  std::ofstream(dir / "authored.txt") << "not ours";
  {
    // A new Output stands for the next run. Double writes are tracked per object, so A/one.txt may
    // be written again here.
    content::Output out(dir.string());
    EXPECT_TRUE(out.File("A/one.txt", "1"));    // same bytes: left alone
    EXPECT_TRUE(out.File("A/three.txt", "3"));  // two.txt is no longer made
    EXPECT_EQ(out.filesChanged(), 1u);
    // This has to come after the last write, because a file from the old manifest that has not
    // been made again by now is deleted. The old list held one, two and four; this run made one
    // and three, so two and four go. B/C and then B are left empty and go too, while A still has
    // files.
    out.FinishManifest(manifest);
  }
  EXPECT_EQ(fs::last_write_time(dir / "A/one.txt"), stamp - std::chrono::hours(1));
  EXPECT_FALSE(fs::exists(dir / "A/two.txt"));
  EXPECT_FALSE(fs::exists(dir / "B"));  // emptied folders go too
  EXPECT_TRUE(fs::exists(dir));
  EXPECT_EQ(ReadAll(dir / "A/three.txt"), "3");
  EXPECT_TRUE(fs::exists(dir / "authored.txt"));  // never listed, never removed
  fs::remove_all(dir);
  fs::remove(manifest);
}

TEST(ContentOutput, ResourcePathsResolveAsTheGameLooksThemUp) {
  fs::path dir = TempFolder("gen");
  fs::path authored = TempFolder("src");
  fs::create_directories(authored / "Materials");
  // Only the file's existence matters to the check, so an empty object will do.
  std::ofstream(authored / "Materials" / "CarBody.json") << "{}";
  content::TakeResourcePaths();  // forget what earlier tests named
  content::Output out(dir.string());
  out.Png("Sprites/Buttons/Green", content::Picture(4, 4, content::Hex(0x00ff00)));
  Node root("Root");
  // Four spellings are tried. The first two differ from the files only in letter case, the third
  // adds the extension, and all three resolve. Only Red has no file, so exactly one error is
  // expected.
  root.Add("Image", {{"sprite", content::Res("sprites/buttons/GREEN")}});
  root.Add("MeshRenderer", {{"material", content::Res("materials/carbody")}});
  root.Add("Image", {{"sprite", content::Res("Sprites/Buttons/Green.png")}});
  root.Add("Image", {{"sprite", content::Res("Sprites/Buttons/Red")}});
  // The template is written although Red is missing, since resources are not looked up until
  // CheckResources. That lets templates name files that are made later in the run.
  ASSERT_TRUE(out.Template("Prefab/Uses", root));
  // The material exists only in the authored folder, so that folder must be passed in for its path
  // to resolve.
  out.CheckResources({authored.string()});
  ASSERT_EQ(out.errors().size(), 1u) << out.errors()[0];
  EXPECT_NE(out.errors()[0].find("Prefab/Uses"), std::string::npos);
  EXPECT_NE(out.errors()[0].find("Sprites/Buttons/Red"), std::string::npos);
  fs::remove_all(dir);
  fs::remove_all(authored);
}

TEST_F(BuiltContent, ExamplePanel_GeneratedAtBuildTime_LoadsThroughResources) {
  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(QUARO_GENERATED_CONTENT_DIR);
  runtime::Scene scene;
  runtime::GameObject* panel = runtime::Resources::Instantiate("Prefab/Examples/ExamplePanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "ExamplePanel");
  EXPECT_EQ(panel->layer(), runtime::Layers::NameToLayer("UI"));
  // A null pointer would crash the next line, so this is an ASSERT, which ends the test instead.
  ASSERT_NE(panel->GetComponent<runtime::RectTransform>(), nullptr);
  EXPECT_EQ(panel->GetComponent<runtime::RectTransform>()->anchorMax(), glm::vec2(1, 1));

  runtime::Transform* main = panel->transform().Find("main");
  ASSERT_NE(main, nullptr);
  auto* background = main->gameObject().GetComponent<runtime::Image>();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(background->type, runtime::ImageType::Sliced);
  ASSERT_TRUE(background->sprite());
  EXPECT_FALSE(background->sprite()->texture()->IsPlaceholder());
  EXPECT_EQ(background->sprite()->size(), glm::vec2(256, 256));
  EXPECT_GT(background->sprite()->border().w, 64.0f);  // the header band stays unstretched

  runtime::Transform* title = panel->transform().Find("main/title");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->gameObject().GetComponent<runtime::Text>()->text, "Example");

  runtime::GameObject& ok = panel->transform().Find("main/ok")->gameObject();
  auto* button = ok.GetComponent<runtime::Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->targetGraphic.Get(), ok.GetComponent<runtime::Image>());
  EXPECT_EQ(ok.GetComponent<runtime::Image>()->sprite()->border(), glm::vec4(30, 40, 30, 30));
  EXPECT_FALSE(panel->transform().Find("hint")->gameObject().activeSelf());
  runtime::Resources::ClearRoots();
}

TEST_F(BuiltContent, UiPlacementsPutRectanglesWhereTheySay) {
  struct Case {
    const char* name;
    content::Json fields;
    // The rectangle in the parent's units (x, y of its lower-left corner), the parent being
    // 1000 x 500 around its centre.
    float x, y, width, height;
  };
  // The parent spans -500 to 500 and -250 to 250. For topLeft, the anchor is at (-500, 250) and
  // the offset (10, -20) puts the rectangle's top left at (-490, 230); less the height of 100, its
  // lower edge is at 130. For margins, the width is 1000 - 10 - 30 = 960 and the height 500 - 20 -
  // 40 = 440.
  const Case cases[] = {
      {"centred", content::ui::Rect(100, -50, 200, 80), 0, -90, 200, 80},
      {"topLeft", content::ui::RectAt({0, 1}, 10, -20, 300, 100), -490, 130, 300, 100},
      {"bottomRight", content::ui::RectAt({1, 0}, 0, 0, 50, 60), 450, -250, 50, 60},
      {"filled", content::ui::Stretch(), -500, -250, 1000, 500},
      {"margins", content::ui::Stretch(10, 20, 30, 40), -490, -230, 960, 440},  // left, bottom, right, top
      {"pivoted", content::ui::With(content::ui::Rect(0, 0, 100, 100), {{"pivot", Vec(0, 0)}}), 0, 0, 100, 100},
  };
  Node root("Parent");
  root.Add("RectTransform", content::ui::Rect(0, 0, 1000, 500));
  for (const Case& c : cases) root.Child(c.name).Add("RectTransform", c.fields);
  auto tmpl = runtime::ParseTemplate(root.ToJson().dump(), "parent");
  ASSERT_TRUE(tmpl);
  runtime::Scene scene;
  runtime::GameObject* parent = runtime::Instantiate(*tmpl);
  ASSERT_NE(parent, nullptr);
  // The parent is brought up to date first, because the children's anchors are fractions of its
  // size.
  parent->GetComponent<runtime::RectTransform>()->Sync();
  for (const Case& c : cases) {
    runtime::GameObject& child = parent->transform().Find(c.name)->gameObject();
    auto* rt = child.GetComponent<runtime::RectTransform>();
    rt->Sync();
    auto corners = rt->GetLocalCorners();  // around its own pivot
    glm::vec3 at = child.transform().localPosition();
    // The corners are relative to the child's pivot, so its position is added to get the parent's
    // units. For centred, -100 + 100 gives x = 0 and -40 - 50 gives y = -90.
    EXPECT_NEAR(corners[0].x + at.x, c.x, 1e-3f) << c.name;
    EXPECT_NEAR(corners[0].y + at.y, c.y, 1e-3f) << c.name;
    EXPECT_NEAR(rt->rect().width, c.width, 1e-3f) << c.name;
    EXPECT_NEAR(rt->rect().height, c.height, 1e-3f) << c.name;
  }
}

TEST(ContentOutput, MaterialsLoadAsWrittenAndNameTheirTexture) {
  fs::path dir = TempFolder("mat");
  content::Output out(dir.string());
  ASSERT_TRUE(out.Png("Texture/Cars/4", content::Picture(2, 2, content::Hex(0xffffff))));
  ASSERT_TRUE(out.Material("Materials/Cars/car_4", {"Unlit", "#ff000080", "Texture/Cars/4"}));
  // No picture is written for this texture, yet the call succeeds, because the gap shows up only
  // in CheckResources. An unknown shader is refused straight away, so "Shiny" comes first in the
  // errors although its material was written later.
  ASSERT_TRUE(out.Material("Materials/Cars/car_8", {"Lit", "#ffffff", "Texture/Cars/8"}));
  EXPECT_FALSE(out.Material("Materials/Odd", {"Shiny", "#ffffff", ""}));
  out.CheckResources({});
  ASSERT_EQ(out.errors().size(), 2u);
  EXPECT_NE(out.errors()[0].find("Shiny"), std::string::npos);
  EXPECT_NE(out.errors()[1].find("Texture/Cars/8"), std::string::npos);

  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(dir.string());
  runtime::Material::ClearCache();
  auto m = runtime::Material::Load("Materials/Cars/car_4");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->shader(), runtime::ShaderKind::Unlit);
  EXPECT_NEAR(m->color().a, 128 / 255.0f, 1e-4f);
  EXPECT_EQ(m->mainTexturePath(), "Texture/Cars/4");
  runtime::Resources::ClearRoots();
  // The cached material came from a folder that is about to be deleted, so it must not outlive
  // this test.
  runtime::Material::ClearCache();
  fs::remove_all(dir);
}

TEST_F(BuiltContent, ScenesLoadWithReferencesAcrossTheirRootNodes) {
  fs::path dir = TempFolder("scene");
  content::TakeResourcePaths();
  content::Output out(dir.string());
  Node ui("UIRoot");
  ui.Child("TopCanvas").Add("Canvas", {{"sortingOrder", 20}});
  Node board("Board");
  board.Child("start_line").Position(0, 0, 2);
  // "Label" is another root, and it comes later in the scene, so the reference can be resolved
  // only once all the roots exist.
  board.Add("Button", {{"targetGraphic", Ref("Label")}});
  Node label("Label");
  label.Add("Text", {{"text", "go"}});
  ASSERT_TRUE(out.Scene("Scenes/Board", {ui, board, label}));
  Node broken("Board");
  // In a scene, paths begin with the name of a root node. Board exists but has no child "nothing",
  // so the scene is refused.
  broken.Add("Button", {{"targetGraphic", Ref("Board/nothing")}});
  EXPECT_FALSE(out.Scene("Scenes/Broken", {broken}));
  EXPECT_FALSE(out.Scene("Scenes/Empty", {}));
  ASSERT_EQ(out.errors().size(), 2u);
  EXPECT_NE(out.errors()[0].find("Board/nothing"), std::string::npos);

  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(dir.string());
  runtime::Scene scene;
  auto roots = runtime::Resources::LoadScene("Scenes/Board");
  runtime::Resources::ClearRoots();
  ASSERT_EQ(roots.size(), 3u);
  EXPECT_EQ(roots[1]->transform().Find("start_line")->localPosition().z, 2.0f);
  // Label has a Text and no Image, which shows that a button's target can be either kind of
  // graphic.
  EXPECT_EQ(roots[1]->GetComponent<runtime::Button>()->targetGraphic.Get(), roots[2]->GetComponent<runtime::Text>());
  fs::remove_all(dir);
}

TEST(ContentOutput, PathsAreTheGamesOwnRelativeAndWithoutExtension) {
  fs::path dir = TempFolder("paths");
  struct Case {
    const char* path;
    bool good;
  };
  const Case cases[] = {
      {"Prefab/Cars/normal_cars/car_4", true}, {"Top", true},
      {"Prefab/Panels/SkinPanel.json", false}, {"/Prefab/Abs", false}, {"Prefab\\Back", false},
      {"../Outside", false},                   {"", false},            {"Prefab/", false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh Output, so errors() speaks for that path alone. The template and the
    // picture can share a path because their files have different extensions.
    content::Output out(dir.string());
    EXPECT_EQ(out.Template(c.path, Node("N")), c.good) << c.path;
    EXPECT_EQ(out.Png(c.path, Picture(1, 1)), c.good) << c.path;
    EXPECT_EQ(out.errors().empty(), c.good) << c.path;
  }
  // "../Outside" would land beside the folder, so this confirms that the refused template call
  // left no file there.
  EXPECT_FALSE(fs::exists(dir.parent_path() / "Outside.json"));
  fs::remove_all(dir);
}
