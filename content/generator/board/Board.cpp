// The board scene ("Scenes/Board"), the level chunk ("Prefab/GameScene/single_level"), the scene
// skins ("prefab/Maps/map<id>_...") and the combo text.
//
// The street runs along +z: the hero waits at z = 1 behind the start line (z = 3); the front wall
// stands on the start line and only the hero's layer passes it; the trigger
// "collider_block_front_clone" spans from behind the hero's spot to just past the start line, so
// a launched hero leaves it and becomes an enemy car; the cars stand mid-street; the back wall
// closes the street at z = 24 and the level building stands behind it. The camera sees the whole
// street below the HUD's top bars, with the show's rise point in the middle of the screen. A chunk is 33.6 long.
#include <string>

#include "content/generator/Output.h"
#include "content/generator/Picture.h"
#include "content/generator/Template.h"
#include "content/generator/board/BoardLook.h"

using namespace content;
using boardcontent::Part;

namespace {

constexpr float kChunk = 33.6f;
constexpr float kHalfStreet = 3.0f;
constexpr float kFrontZ = 3.0f;
constexpr float kBackZ = 24.0f;

Node& Wall(Node& blocks, const char* name, float px, float py, float pz, float sx, float sy, float sz,
           bool trigger = false) {
  Node& n = blocks.Child(name);
  n.Position(px, py, pz);
  n.Add("BoxCollider", {{"size", Vec(sx, sy, sz)}, {"isTrigger", trigger}});
  return n;
}

Node SingleLevel() {
  Node level("single_level");
  level.Child("DecorativeObjects");
  Node& spawn = level.Child("SpawnPoints");
  spawn.Child("Hero").Child("point").Position(0, 0.02f, 1.0f);
  Node& enemy = spawn.Child("Enemy");
  // Twelve points in three rows across the middle of the street.
  int i = 0;
  for (float z : {9.5f, 13.0f, 16.5f})
    for (float x : {-2.0f, -0.7f, 0.7f, 2.0f}) enemy.Child("enemy_point_" + std::to_string(i++)).Position(x, 0.02f, z);
  Node& mesh = level.Child("MeshContainer");
  Node& roads = mesh.Child("Roads");
  for (int r = 1; r <= 3; ++r) roads.Child("map_road_" + std::to_string(r)).Position(0, 0, 11.2f * (r - 1));
  mesh.Child("LevelBuildingContainer").Position(0, 0, kBackZ + 1.6f);
  mesh.Child("StaticLevelBuildingContainer").Position(0, 0, kBackZ + 1.6f);
  Node& colliders = level.Child("ColliderContainer");
  colliders.Child("Floor").Position(0, -0.25f, kChunk * 0.5f).Add("BoxCollider", {{"size", Vec(9, 0.5f, kChunk)}});
  Node& blocks = colliders.Child("Blocks");
  const float wallLength = kBackZ - kFrontZ + 6;
  const float wallZ = (kBackZ + kFrontZ) * 0.5f - 1.5f;
  Wall(blocks, "collider_block_left", -kHalfStreet - 0.1f, 1.5f, wallZ, 0.2f, 3, wallLength);
  Wall(blocks, "collider_block_right", kHalfStreet + 0.1f, 1.5f, wallZ, 0.2f, 3, wallLength);
  Wall(blocks, "collider_block_front", 0, 1.5f, kFrontZ, 2 * kHalfStreet, 3, 0.2f);
  Wall(blocks, "collider_block_back", 0, 1.5f, kBackZ, 2 * kHalfStreet, 3, 0.2f);
  Wall(blocks, "collider_block_top", 0, 7.0f, wallZ, 2 * kHalfStreet, 0.2f, wallLength);
  // The start line's trigger: a launched hero leaves it just past the line.
  Wall(colliders, "collider_block_front_clone", 0, 0.6f, 1.9f, 2 * kHalfStreet, 1.2f, 3.8f, true);
  // Where the rush car meets the level building.
  Wall(colliders, "collider_level_building", 0, 1.5f, kBackZ + 1.0f, 2 * kHalfStreet, 3, 1.0f, true);
  return level;
}

// How one scene skin looks.
struct SceneLook {
  const char* ground;      // grass, sand, snow, ...
  const char* road;
  const char* kerb;
  const char* marking;
  const char* building;
  const char* buildingTrim;
  const char* roof;
  const char* decoA;       // trees / palms / pines / lamps
  const char* decoB;
  const char* sky;
  int decoKind;            // 0 round trees, 1 palms, 2 pines, 3 street lamps
};

constexpr SceneLook kScenes[4] = {
    {"#6dbb4c", "#4a4f57", "#e8e8e8", "#f6f6f6", "#f2c38b", "#b46a3c", "#c2523c", "#2f8f3a", "#7a4b28", "#8fd3ff", 0},
    {"#e9cf8f", "#5a5048", "#f4e3c0", "#fff2d0", "#f7f1e3", "#3aa6b9", "#e07a3a", "#3fae5a", "#8a5a2b", "#7fd8f0", 1},
    {"#eef4f7", "#3e4650", "#c9d6df", "#ffffff", "#9bb6c9", "#4c6375", "#e9eef2", "#1f6b4a", "#5b3b22", "#b8d4ea", 2},
    {"#5b4b8a", "#2d2f3a", "#f06ab0", "#ffd84a", "#3b3f73", "#ff6fb5", "#24264a", "#ffd84a", "#6a6f8a", "#1c1f3f", 3},
};

Node Ground(const SceneLook& s) {
  Node g("ground");
  Part(g, "grass", "Box", 0, -0.05f, 0.5f, 1, 0.1f, 1, s.ground);
  return g;
}

Node Road(const SceneLook& s) {
  const float len = 11.3f;
  Node road("road");
  Part(road, "asphalt", "Box", 0, -0.05f, len * 0.5f, 2 * kHalfStreet + 0.2f, 0.1f, len, s.road);
  for (float x : {-1.0f, 1.0f}) {
    Part(road, "kerb", "Box", x * (kHalfStreet + 0.35f), 0.06f, len * 0.5f, 0.5f, 0.22f, len, s.kerb);
    Part(road, "edge_line", "Box", x * (kHalfStreet - 0.18f), 0.004f, len * 0.5f, 0.08f, 0.01f, len, s.marking);
  }
  // Dashed lane markings between three lanes.
  for (float x : {-1.0f, 1.0f})
    for (int d = 0; d < 4; ++d)
      Part(road, "lane_mark", "Box", x * kHalfStreet / 3, 0.004f, 1.2f + d * 2.8f, 0.09f, 0.01f, 1.3f, s.marking);
  return road;
}

Node StartLine(const SceneLook& s) {
  // Placed at the chunk's origin: the parts stand on the start line themselves.
  Node line("startline");
  // A chequered band across the street.
  for (int i = 0; i < 12; ++i)
    for (int row = 0; row < 2; ++row)
      Part(line, "square", "Box", -kHalfStreet + 0.25f + i * 0.5f, 0.006f, kFrontZ - 0.12f + row * 0.25f, 0.5f, 0.012f, 0.25f,
           ((i + row) % 2) ? "#1a1a1a" : "#ffffff");
  Part(line, "arrow", "Box", 0, 0.007f, kFrontZ + 1.2f, 0.25f, 0.012f, 0.9f, s.marking);
  return line;
}

Node Building(const SceneLook& s) {
  Node b("building");
  Part(b, "block", "Box", 0, 2.0f, 0.8f, 6.6f, 4.0f, 1.6f, s.building);
  Part(b, "roof", "Box", 0, 4.15f, 0.8f, 6.9f, 0.3f, 1.8f, s.roof);
  for (int w = 0; w < 4; ++w)
    for (int f = 0; f < 2; ++f)
      Part(b, "window", "Box", -2.25f + w * 1.5f, 1.2f + f * 1.5f, -0.01f, 0.8f, 0.8f, 0.02f, s.buildingTrim);
  Part(b, "door", "Box", 0, 0.6f, -0.02f, 1.2f, 1.2f, 0.02f, s.roof);
  return b;
}

// The same building in pieces that fly apart when the rush car arrives.
Node BuildingCut(const SceneLook& s) {
  Node b("building_cut");
  int i = 0;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      Node& piece = b.Child("piece_" + std::to_string(i++));
      piece.Position(-2.475f + x * 1.65f, 0.5f + y * 1.0f, 0.8f);
      piece.Add("Rigidbody", {{"mass", 40}, {"isKinematic", true}});
      piece.Add("BoxCollider", {{"size", Vec(1.6f, 0.96f, 1.56f)}});
      piece.Add("MeshRenderer", {{"mesh", "Box"}, {"color", Color((x + y) % 2 ? s.building : s.buildingTrim)}});
      piece.Scale(1.6f, 0.96f, 1.56f);
    }
  return b;
}

// Three decorations, one per road segment, on both sides of the street.
Node Decoration(const SceneLook& s, int which) {
  Node d("decorative" + std::to_string(which));
  for (float side : {-1.0f, 1.0f}) {
    const float x = side * (kHalfStreet + 1.6f + 0.4f * which);
    for (int k = 0; k < 2; ++k) {
      const float z = 2.5f + k * 5.6f + which * 0.7f;
      switch (s.decoKind) {
        case 0:  // round trees
          Part(d, "trunk", "Cylinder", x, 0.6f, z, 0.25f, 1.2f, 0.25f, s.decoB);
          Part(d, "crown", "Box", x, 1.6f, z, 1.3f, 1.1f, 1.3f, s.decoA).Rotation(0, 45, 0);
          break;
        case 1:  // palms
          Part(d, "trunk", "Cylinder", x, 1.2f, z, 0.2f, 2.4f, 0.2f, s.decoB);
          for (int leaf = 0; leaf < 4; ++leaf)
            Part(d, "leaf", "Box", x, 2.4f, z, 1.5f, 0.08f, 0.35f, s.decoA).Rotation(0, leaf * 45.0f, 12);
          break;
        case 2:  // pines
          Part(d, "trunk", "Cylinder", x, 0.4f, z, 0.22f, 0.8f, 0.22f, s.decoB);
          for (int tier = 0; tier < 3; ++tier)
            Part(d, "tier", "Box", x, 1.0f + tier * 0.55f, z, 1.2f - tier * 0.3f, 0.5f, 1.2f - tier * 0.3f, s.decoA)
                .Rotation(0, 45, 0);
          break;
        default:  // street lamps
          Part(d, "pole", "Cylinder", x, 1.4f, z, 0.12f, 2.8f, 0.12f, s.decoB);
          Part(d, "lamp", "Box", x - side * 0.3f, 2.8f, z, 0.7f, 0.15f, 0.3f, s.decoA);
          break;
      }
    }
    // A low house or wall block further out.
    Part(d, "house", "Box", side * (kHalfStreet + 5.5f), 1.0f, 5.0f + which * 1.5f, 3.0f, 2.0f + which * 0.6f, 3.5f,
         which % 2 ? s.building : s.buildingTrim);
  }
  return d;
}

Node BoardScene() {
  Node game("Game");
  game.Add("Game");
  // Values with which a merged car's jump comes down (its step reaches the top of the curve with
  // speed left), merges push their neighbours, and the rush reads as one sweep.
  game.Add("GameConfig", {{"delayCameraTime", 0.25f},
                          {"heroCarSpeed", 18},
                          {"heroForceMode", 5},
                          {"heroCarSpawnInterval", 0.6f},
                          {"initialMass", 500},
                          {"deltaMass", 40},
                          {"initialScale", 1},
                          {"deltaScale", 0.03f},
                          {"powerUpExplosionPower", 400000},
                          {"powerUpExplosionRadius", 6},
                          {"powerUpLift", 2},
                          {"mergeExplosionPower", 60000},
                          {"mergeExplosionRadius", 3},
                          {"mergeUpLift", 0.3f},
                          {"levelBuildingExplosionPower", 60000},
                          {"levelBuildingExplosionRadius", 8},
                          {"levelBuildingUpLift", 3},
                          {"kickAllCarsExplosionPower", 300000},
                          {"kickAllCarsExplosionRadius", 8},
                          {"kickAllCarsUpLift", 2},
                          {"redCarsExplosionPower", 400000},
                          {"redCarsExplosionRadius", 6},
                          {"redCarsUpLift", 2},
                          {"highestHeight", 5},
                          {"finalTime", 1},
                          {"accelerateT", 0.0006f},
                          {"maxT", 0.035f},
                          {"initialBezierMass", 1000},
                          {"arriveProbability", 0.1f},
                          {"basePercent", 0.3f},
                          {"realCarRadius", 0.56f}});
  game.Add("GameGenerate");
  game.Child("GameCamera")
      .Position(0, 13.5f, -8.0f)
      .Rotation(34.5f, 0, 0)
      .Add("Camera", {{"fieldOfView", 54}, {"isMain", true}, {"backgroundColor", Color("#8fd3ff")}, {"farClipPlane", 300}});
  game.Child("Light").Rotation(55, -30, 0).Add("Light", {{"intensity", 1.0f}});
  for (const char* c : {"HeroContainer", "EnemyContainer", "RushCarContainer", "CoinContainer", "StartLineContainer",
                        "EffectContainer"})
    game.Child(c);
  Node& scene = game.Child("GameScene");
  scene.Child("Levels");
  scene.Child("Ground");
  Node& points = game.Child("SpawnPoints");
  points.Child("Hero");
  points.Child("Enemy");
  // The control area: a full-screen catcher below every panel; the drag control sits on it.
  Node& canvas = game.Child("BoardCanvas");
  canvas.Layer("UI").Add("Canvas", {{"sortingOrder", -10}});
  canvas.Child("ControlArea")
      .Layer("UI")
      .Add("RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(0, 0)}})
      .Add("Image", {{"color", Color("#ffffff00")}})
      .Add("DragController");
  return game;
}

// The combo text floats over the street and the cars of every colour, so it sits on a dark pill
// of its own: white on it reads whatever is behind.
Node ComboTipTemplate() {
  Node tip("ComboTip");
  tip.Layer("UI")
      .Add("RectTransform", {{"anchoredPosition", Vec(0, 300)}, {"sizeDelta", Vec(560, 140)}})
      .Add("Image", {{"sprite", Res("Sprites/Buttons/Grey")}, {"imageType", 1}, {"color", Color("#2b2b2bd8")},
                     {"raycastTarget", false}})
      .Add("ComboTip", {{"Text", Ref("Text")}});
  tip.Child("Text")
      .Layer("UI")
      .Add("RectTransform", {{"anchorMin", Vec(0, 0)}, {"anchorMax", Vec(1, 1)}, {"sizeDelta", Vec(0, 0)}})
      .Add("Text", {{"text", "Combo"}, {"fontSize", 84}, {"color", Color("#ffffff")}, {"alignment", "MiddleCenter"},
                    {"raycastTarget", false}});
  return tip;
}

}  // namespace

QUARO_CONTENT_STEP(BoardScene) {
  Json scene = {{"nodes", Json::array({BoardScene().ToJson()})}};
  out.File("Scenes/Board.json", scene.dump(1));
  out.Template("Prefab/GameScene/single_level", SingleLevel());
  out.Template("Prefab/Panels/ComboTip", ComboTipTemplate());
  for (int id = 1; id <= 4; ++id) {
    const SceneLook& s = kScenes[id - 1];
    const std::string map = "prefab/Maps/map" + std::to_string(id);
    out.Template(map + "_ground", Ground(s));
    out.Template(map + "_road1", Road(s));
    out.Template(map + "_startline", StartLine(s));
    out.Template("Prefab/Maps/map" + std::to_string(id) + "_building1", Building(s));
    out.Template("Prefab/Maps/map" + std::to_string(id) + "_building1_cut", BuildingCut(s));
    for (int d = 1; d <= 3; ++d)
      out.Template("Prefab/Maps/decorative_map_" + std::to_string(id) + "/decorative" + std::to_string(d), Decoration(s, d));
  }
}
