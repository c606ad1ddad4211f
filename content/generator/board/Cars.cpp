// The cars: one template per car skin ("Prefab/Cars/normal_cars/car_<id>"), the bomb, double, red
// and rush cars, the coin, the four effects and the number textures.
//
// A car stands on its wheels at y = 0 and points along +z. Its root carries the rigid body and the
// box the physics sees; "car_body" is the collider the other cars and the power-up cars meet;
// "numbers" holds one label per face, of which the car shows the highest; "tail_flame" holds the
// exhaust effect. Parts named "car_glass" keep their own colour when the car is painted with its
// number's texture (windows, lights, the shadow); the number plates take theirs from a cell of it.
#include <cmath>
#include <string>

#include "content/generator/MeshData.h"
#include "content/generator/Output.h"
#include "content/generator/Picture.h"
#include "content/generator/Shapes.h"
#include "content/generator/Template.h"
#include "content/generator/board/BoardLook.h"

using namespace content;
using boardcontent::Part;

namespace {

// How one car skin differs from the others.
struct CarShape {
  float length, width, bodyHeight;  // the body box
  float cabinLength, cabinZ;        // the cabin on top of it
  const char* glass;                // window colour
  const char* wheel;                // wheel colour (tinted by the number colour)
  bool spoiler, roofRack, stripe;
};

constexpr CarShape kCarShapes[8] = {
    {1.60f, 1.00f, 0.42f, 0.85f, -0.08f, "#27364f", "#2a2a2a", false, false, false},  // hatchback
    {1.70f, 0.98f, 0.36f, 0.80f, -0.15f, "#1f2d44", "#222222", true, false, false},   // coupe
    {1.64f, 1.02f, 0.48f, 1.10f, -0.05f, "#2c3a52", "#333333", false, true, false},   // estate
    {1.58f, 1.04f, 0.40f, 0.70f, -0.20f, "#203048", "#1e1e1e", true, false, true},    // racer
    {1.70f, 1.04f, 0.50f, 0.95f, 0.00f, "#34465f", "#2b2b2b", false, false, true},    // van
    {1.52f, 0.96f, 0.44f, 0.75f, 0.05f, "#243550", "#262626", false, true, true},     // city car
    {1.74f, 1.00f, 0.34f, 0.72f, -0.22f, "#18263a", "#1a1a1a", true, false, true},    // sports
    {1.66f, 1.06f, 0.52f, 1.00f, -0.10f, "#2a3b58", "#303030", true, true, false},    // off-road
};

// The palette every car mesh points into: 4 x 4 cells of 16 pixels. The body cell carries the
// number's colour; the other cells are the same on every car.
enum Cell { kBody, kCabin, kGlass, kTrim, kTyre, kRim, kHeadlight, kTaillight, kPlate, kStripe };
glm::vec2 Uv(Cell c) { return PaletteUv(static_cast<int>(c) % 4, static_cast<int>(c) / 4, 4); }

// Digits of the default font are about 0.57 em wide and 0.72 em tall; the game measures the real
// text and shrinks it further when a longer number needs it.
float LabelSize(const char* text, float plateWidth, float plateHeight) {
  const float chars = std::max<float>(1.0f, static_cast<float>(std::string(text).size()));
  return std::min(plateHeight * 0.85f / 0.72f, plateWidth * 0.86f / (0.6f * chars));
}

// The six number labels, each on a light plate so it reads on a body of any colour. A face node
// looks into the car (its +z points inwards), so its label reads from outside; the plate lies just
// behind the label, and the face stands clear of everything the car's mesh puts on that side
// (wheels, bumpers, the roof rack). Only the roof's label and plate show until the car chooses
// the highest face. The roof's label has its top towards the car's nose, so on a car that points
// down the street, as a waiting hero does, it reads upright from behind the start line: the
// double car, which never turns its label, shows "x2" the right way up.
void Numbers(Node& car, const CarShape& s, const std::string& texture, const char* text) {
  const float hw = s.width * 0.5f, hl = s.length * 0.5f;
  const float bodyBottom = 0.16f, bodyTop = bodyBottom + s.bodyHeight, cabinTop = bodyTop + 0.34f;
  const float mid = (bodyTop + bodyBottom) * 0.5f;
  Node& numbers = car.Child("numbers");
  struct Face {
    const char* name;
    float px, py, pz, rx, ry, rz;
    float plateWidth, plateHeight;
  };
  const Face faces[6] = {
      {"number_Left", -hw - 0.035f, mid, 0, 0, 90, 0, s.length * 0.7f, s.bodyHeight * 0.9f},
      {"number_Right", hw + 0.035f, mid, 0, 0, -90, 0, s.length * 0.7f, s.bodyHeight * 0.9f},
      {"number_Top", 0, cabinTop + 0.012f, s.cabinZ, 90, 0, 0, s.width * 0.7f, std::min(s.cabinLength * 0.78f, 0.74f)},
      {"number_Bottom", 0, bodyBottom - 0.012f, 0, -90, 0, 0, s.width * 0.56f, std::max(0.3f, s.length - 1.08f)},
      {"number_Front", 0, mid, hl + 0.065f, 0, 180, 0, s.width * 0.8f, s.bodyHeight * 0.9f},
      {"number_Back", 0, mid, -hl - 0.065f, 0, 0, 0, s.width * 0.8f, s.bodyHeight * 0.9f},
  };
  for (const Face& f : faces) {
    const bool top = std::string(f.name) == "number_Top";
    Node& face = numbers.Child(f.name);
    face.Position(f.px, f.py, f.pz).Rotation(f.rx, f.ry, f.rz);
    face.Child("Value").Active(top).Add("TextMesh", {{"text", text},
                                                     {"fontSize", 96},
                                                     {"characterSize", LabelSize(text, f.plateWidth, f.plateHeight)},
                                                     {"color", Color("#141414")}});
    face.Child("plate")
        .Active(top)
        .Scale(f.plateWidth, f.plateHeight, 1)
        .Add("MeshRenderer", {{"mesh", Res("Meshes/Cars/plate")}, {"mainTexture", Res(texture)}});
  }
}

// A number plate: a thin slab in the x-y plane just behind z = 0, in the palette's plate cell, so
// the car's texture gives it its colour.
MeshData Plate() {
  MeshData m;
  m.AddBox({0, 0, 0.006f}, {1, 1, 0.004f}, Uv(kPlate));
  return m;
}


// One mesh per car skin: body, cabin, windows, roof plate, lights, wheels and the skin's extras.
MeshData CarBody(const CarShape& s) {
  MeshData m;
  const float hw = s.width * 0.5f, hl = s.length * 0.5f;
  const float bodyBottom = 0.16f, bodyTop = bodyBottom + s.bodyHeight;
  const float cabinHeight = 0.34f, cabinTop = bodyTop + cabinHeight;
  m.AddBox({0, (bodyTop + bodyBottom) * 0.5f, 0}, {s.width, s.bodyHeight, s.length}, Uv(kBody));
  m.AddBox({0, bodyBottom + 0.04f, hl + 0.02f}, {s.width * 0.96f, 0.1f, 0.06f}, Uv(kTrim));
  m.AddBox({0, bodyBottom + 0.04f, -hl - 0.02f}, {s.width * 0.96f, 0.1f, 0.06f}, Uv(kTrim));
  m.AddTaperedBox({0, bodyTop + cabinHeight * 0.5f, s.cabinZ}, {s.width * 0.82f, cabinHeight, s.cabinLength}, 0.12f,
                  Uv(kCabin));
  m.AddBox({0, bodyTop + cabinHeight * 0.42f, s.cabinZ}, {s.width * 0.8f, cabinHeight * 0.5f, s.cabinLength * 0.92f + 0.04f},
           Uv(kGlass));
  m.AddBox({0, bodyTop + cabinHeight * 0.42f, s.cabinZ}, {s.width * 0.84f, cabinHeight * 0.46f, s.cabinLength * 0.7f},
           Uv(kGlass));
  for (float sx : {-1.0f, 1.0f}) {
    m.AddBox({sx * (hw - 0.16f), bodyTop - 0.12f, hl + 0.005f}, {0.22f, 0.1f, 0.02f}, Uv(kHeadlight));
    m.AddBox({sx * (hw - 0.16f), bodyTop - 0.12f, -hl - 0.005f}, {0.22f, 0.1f, 0.02f}, Uv(kTaillight));
    for (float sz : {-1.0f, 1.0f}) m.AddWheel({sx * (hw - 0.06f), 0.19f, sz * (hl - 0.32f)}, 0.19f, 0.16f, 10, Uv(kTyre), Uv(kRim));
  }
  if (s.spoiler) {
    m.AddBox({0, bodyTop + 0.14f, -hl + 0.1f}, {s.width * 0.9f, 0.05f, 0.2f}, Uv(kTrim));
    for (float sx : {-0.3f, 0.3f}) m.AddBox({sx, bodyTop + 0.06f, -hl + 0.1f}, {0.05f, 0.12f, 0.05f}, Uv(kTrim));
  }
  if (s.roofRack) m.AddBox({0, cabinTop + 0.05f, s.cabinZ - s.cabinLength * 0.44f}, {s.width * 0.7f, 0.05f, 0.06f}, Uv(kTrim));
  if (s.stripe) m.AddBox({0, bodyTop + 0.003f, hl * 0.5f}, {0.18f, 0.008f, hl * 0.85f}, Uv(kStripe));
  return m;
}

struct Palette {
  Rgba body, cabin, glass = Hex(0x223247), trim = Hex(0x2a2a2a), tyre = Hex(0x1b1b1b), rim = Hex(0xc8c8c8),
                    headlight = Hex(0xfff2b0), taillight = Hex(0xd61f1f), plate = Hex(0xf7f5ee), stripe = Hex(0xffffff);
};

Picture PalettePicture(const Palette& p) {
  const Rgba cells[16] = {p.body, p.cabin, p.glass, p.trim, p.tyre, p.rim, p.headlight, p.taillight,
                          p.plate, p.stripe, p.body, p.body, p.body, p.body, p.body, p.body};
  Picture pic(64, 64, p.body);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) pic.Set(x, y, cells[(y / 16) * 4 + x / 16]);
  return pic;
}

Palette NumberPalette(uint32_t colour) {
  Palette p;
  p.body = Hex(colour);
  p.cabin = Shade(Hex(colour), 0.25f);
  return p;
}

// Colliders, the mesh, the shadow, the labels and the exhaust holder of a car.
Node Car(const std::string& name, const CarShape& s, const std::string& mesh, const std::string& texture,
         const char* label) {
  Node car(name);
  const float hl = s.length * 0.5f;
  const float bodyBottom = 0.16f, bodyTop = bodyBottom + s.bodyHeight;
  const float cabinTop = bodyTop + 0.34f;
  // A car turns about the vertical only: knocked by a merge, a bomb or a launched car it slides and
  // spins but stays on its wheels, so a crowded street keeps every number on a roof.
  car.Add("Rigidbody", {{"mass", 500}, {"drag", 0.05f}, {"angularDrag", 0.8f}, {"constraints", 16 | 64}});
  car.Add("BoxCollider", {{"center", Vec(0, cabinTop * 0.5f + 0.01f, 0)}, {"size", Vec(s.width, cabinTop, s.length)}});
  car.Child("car_body").Add("BoxCollider", {{"center", Vec(0, (bodyTop + bodyBottom) * 0.5f, 0)},
                                            {"size", Vec(s.width - 0.02f, s.bodyHeight + 0.06f, s.length - 0.02f)}});
  // The soft shadow keeps its own look when the car is painted.
  Part(car, "car_glass", "Plane", 0, 0.015f, 0, s.width * 1.35f, 1, s.length * 1.3f, "#00000070")
      .Component("MeshRenderer")->operator[]("mainTexture") = Res("Texture/Cars/shadow");
  car.Child("car").Add("MeshRenderer", {{"mesh", Res(mesh)}, {"mainTexture", Res(texture)}});
  Numbers(car, s, texture, label);
  car.Child("tail_flame").Position(0, bodyBottom + 0.12f, -hl - 0.05f);
  return car;
}

Picture Shadow() {
  const int n = 64;
  Picture p(n, n, Rgba(0.0f));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
      p.Set(x, y, Rgba(1, 1, 1, a * a * (3 - 2 * a)));
    }
  return p;
}

Node Effect(const std::string& name, Json fields) {
  Node root(name);
  root.Add("ParticleSystem", std::move(fields));
  return root;
}

}  // namespace

QUARO_CONTENT_STEP(BoardCars) {
  for (int rank = 0; rank < 10; ++rank)
    out.Png("Texture/Cars/" + std::to_string(rank + 1), PalettePicture(NumberPalette(boardcontent::kNumberColours[rank])));
  out.Png("Texture/Cars/shadow", Shadow());
  out.Mesh("Meshes/Cars/plate", Plate());
  for (int id = 1; id <= 8; ++id) {
    const std::string mesh = "Meshes/Cars/car_" + std::to_string(id);
    out.Mesh(mesh, CarBody(kCarShapes[id - 1]));
    out.Template("Prefab/Cars/normal_cars/car_" + std::to_string(id),
                 Car("car_" + std::to_string(id), kCarShapes[id - 1], mesh, "Texture/Cars/1", "4"));
  }
  // The red car: a numbered car with a red roof band.
  {
    Node red = Car("redCar", kCarShapes[0], "Meshes/Cars/car_1", "Texture/Cars/1", "4");
    Part(red, "car_glass", "Box", 0, 0.6f, 0.45f, 0.5f, 0.012f, 0.5f, "#d01c1c");
    out.Template("Prefab/Cars/other_cars/redCar", red);
  }
  // The power-up cars and the rush car keep their own look: they are never painted.
  Palette bomb;
  bomb.body = Hex(0x2e2e2e);
  bomb.cabin = Hex(0x444444);
  bomb.plate = Hex(0xe02020);
  bomb.stripe = Hex(0xf0c020);
  out.Png("Texture/Cars/bomb", PalettePicture(bomb));
  {
    Node car = Car("bombCar", kCarShapes[3], "Meshes/Cars/car_4", "Texture/Cars/bomb", "");
    Part(car, "car_glass", "Cylinder", 0, 1.15f, -0.2f, 0.46f, 0.46f, 0.46f, "#141414");
    Part(car, "car_glass", "Box", 0, 1.42f, -0.2f, 0.06f, 0.16f, 0.06f, "#f0c020");
    out.Template("Prefab/Cars/other_cars/bombCar", car);
  }
  Palette gold;
  gold.body = Hex(0xf2b705);
  gold.cabin = Hex(0xffd24a);
  gold.plate = Hex(0xfff1a8);
  out.Png("Texture/Cars/double", PalettePicture(gold));
  out.Template("Prefab/Cars/other_cars/doubleCar",
               Car("doubleCar", kCarShapes[1], "Meshes/Cars/car_2", "Texture/Cars/double", "x2"));
  const CarShape truck = {2.6f, 1.3f, 0.8f, 0.9f, 0.7f, "", "", false, false, true};
  out.Mesh("Meshes/Cars/rushCar", CarBody(truck));
  Palette red;
  red.body = Hex(0xe8402a);
  red.cabin = Hex(0xf06a50);
  out.Png("Texture/Cars/rush", PalettePicture(red));
  {
    Node rush = Car("rushCar", truck, "Meshes/Cars/rushCar", "Texture/Cars/rush", "");
    (*rush.Component("Rigidbody"))["isKinematic"] = true;
    out.Template("Prefab/Cars/other_cars/rushCar", rush);
  }

  // The coin that spins above a coin car.
  {
    Node coin("Coin");
    coin.Add("CarRotateCoin", {{"speed", 500}});
    Part(coin, "face", "Cylinder", 0, 0, 0, 0.9f, 0.12f, 0.9f, "#ffc61a").Rotation(90, 0, 0);
    Part(coin, "rim", "Cylinder", 0, 0, 0, 0.7f, 0.14f, 0.7f, "#f0a000").Rotation(90, 0, 0);
    out.Template("Prefab/Coin/Coin", coin);
  }

  // Effects: the smoke of a waiting car, the nitrogen flame of a launched one, the crash of a bomb
  // and the sparkle of a merge.
  out.Template("Prefab/Effects/CarSmoke",
               Effect("CarSmoke", {{"duration", 1.0f}, {"looping", true}, {"startLifetime", Vec(0.5f, 0.9f)},
                                   {"startSpeed", Vec(0.4f, 0.9f)}, {"startSize", Vec(0.15f, 0.3f)},
                                   {"startColor", Color("#d8d8d8c0")}, {"endColor", Color("#ffffff00")},
                                   {"endSizeFactor", 2.5f}, {"rateOverTime", 14}, {"shapeAngle", 15}}));
  out.Template("Prefab/Effects/CarNitrogen",
               Effect("CarNitrogen", {{"duration", 1.0f}, {"looping", true}, {"startLifetime", Vec(0.15f, 0.3f)},
                                      {"startSpeed", Vec(2.5f, 4.0f)}, {"startSize", Vec(0.2f, 0.32f)},
                                      {"startColor", Color("#5fd0ff")}, {"endColor", Color("#ff7a1a00")},
                                      {"endSizeFactor", 0.3f}, {"rateOverTime", 60}, {"shapeAngle", 8},
                                      {"additive", true}}));
  out.Template("Prefab/Effects/CarCrash",
               Effect("CarCrash", {{"duration", 1.2f}, {"rateOverTime", 0}, {"bursts", List({Json{{"time", 0}, {"count", 60}}})},
                                   {"startLifetime", Vec(0.5f, 1.1f)}, {"startSpeed", Vec(3.0f, 8.0f)},
                                   {"startSize", Vec(0.3f, 0.7f)}, {"startColor", Color("#ffa01a")},
                                   {"endColor", Color("#40404000")}, {"endSizeFactor", 2.0f},
                                   {"gravityModifier", 0.3f}, {"shape", 1}}));
  out.Template("Prefab/Effects/CarSynthesis",
               Effect("CarSynthesis", {{"duration", 1.0f}, {"rateOverTime", 0}, {"bursts", List({Json{{"time", 0}, {"count", 40}}})},
                                       {"startLifetime", Vec(0.35f, 0.8f)}, {"startSpeed", Vec(2.0f, 5.0f)},
                                       {"startSize", Vec(0.12f, 0.3f)}, {"startColor", Color("#fff37a")},
                                       {"endColor", Color("#ffffff00")}, {"gravityModifier", 0.6f},
                                       {"shape", 1}, {"additive", true}}));
}
