// The cars: one template per car skin ("Prefab/Cars/normal_cars/car_<id>"), the bomb, double, red
// and rush cars, the coin, the four effects and the number textures.
//
// A car stands on its wheels at y = 0 and points along +z. Its root carries the rigid body and the
// box the physics sees; "car_body" is the collider the other cars and the power-up cars meet;
// "numbers" holds one label per face, of which the car shows the highest; "tail_flame" holds the
// exhaust effect. Parts named "car_glass" keep their own colour when the car is painted with its
// number's texture (windows, lights, the roof plate the number sits on, the shadow).
#include <cmath>
#include <string>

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

// The six number labels; each face node looks into the car, so its label reads from outside.
void Numbers(Node& car, float top, float halfWidth, float halfLength, float midHeight, const char* text) {
  Node& numbers = car.Child("numbers");
  struct Face {
    const char* name;
    float px, py, pz, rx, ry, rz;
  };
  const Face faces[6] = {
      {"number_Left", -halfWidth - 0.01f, midHeight, 0, 0, 90, 0},
      {"number_Right", halfWidth + 0.01f, midHeight, 0, 0, -90, 0},
      {"number_Top", 0, top + 0.03f, -0.02f, 90, 180, 0},
      {"number_Bottom", 0, 0.12f, 0, -90, 0, 0},
      {"number_Front", 0, midHeight, halfLength + 0.01f, 0, 180, 0},
      {"number_Back", 0, midHeight, -halfLength - 0.01f, 0, 0, 0},
  };
  for (const Face& f : faces) {
    Node& face = numbers.Child(f.name);
    face.Position(f.px, f.py, f.pz).Rotation(f.rx, f.ry, f.rz);
    face.Child("Value").Add("TextMesh", {{"text", text},
                                         {"fontSize", 96},
                                         {"characterSize", 0.72f},
                                         {"color", Color("#141414")}});
  }
}

void Wheels(Node& car, float halfWidth, float halfLength, const char* colour) {
  const float x = halfWidth - 0.04f, z = halfLength - 0.32f;
  int i = 0;
  for (float sx : {-1.0f, 1.0f})
    for (float sz : {-1.0f, 1.0f})
      Part(car, "wheel_" + std::to_string(i++), "Cylinder", sx * x, 0.19f, sz * z, 0.38f, 0.16f, 0.38f, colour)
          .Rotation(0, 0, 90);
}

// Body, cabin, windows, lights, wheels, shadow, colliders, labels and the exhaust holder.
Node Car(const std::string& name, const CarShape& s, const char* label, const char* roofPlate) {
  Node car(name);
  const float hw = s.width * 0.5f, hl = s.length * 0.5f;
  const float bodyBottom = 0.16f, bodyTop = bodyBottom + s.bodyHeight;
  const float cabinHeight = 0.34f, cabinTop = bodyTop + cabinHeight;
  car.Add("Rigidbody", {{"mass", 500}, {"drag", 0.05f}, {"angularDrag", 0.8f}});
  car.Add("BoxCollider", {{"center", Vec(0, cabinTop * 0.5f + 0.01f, 0)}, {"size", Vec(s.width, cabinTop, s.length)}});
  car.Child("car_body").Add("BoxCollider", {{"center", Vec(0, (bodyTop + bodyBottom) * 0.5f, 0)},
                                            {"size", Vec(s.width - 0.02f, s.bodyHeight + 0.06f, s.length - 0.02f)}});
  Part(car, "car_glass", "Plane", 0, 0.015f, 0, s.width * 1.35f, 1, s.length * 1.3f, "#00000070")
      .Component("MeshRenderer")->operator[]("mainTexture") = Res("Texture/Cars/shadow");
  Part(car, "body", "Box", 0, (bodyTop + bodyBottom) * 0.5f, 0, s.width, s.bodyHeight, s.length, "#ffffff");
  Part(car, "cabin", "Box", 0, bodyTop + cabinHeight * 0.5f, s.cabinZ, s.width * 0.82f, cabinHeight, s.cabinLength,
       "#f2f2f2");
  Part(car, "car_glass", "Box", 0, bodyTop + cabinHeight * 0.45f, s.cabinZ, s.width * 0.84f, cabinHeight * 0.62f,
       s.cabinLength + 0.03f, s.glass);
  Part(car, "car_glass", "Box", 0, cabinTop + 0.006f, s.cabinZ, s.width * 0.74f, 0.012f,
       std::min(s.cabinLength - 0.08f, 0.78f), roofPlate);
  for (float sx : {-1.0f, 1.0f}) {
    Part(car, "car_glass", "Box", sx * (hw - 0.16f), bodyTop - 0.12f, hl + 0.005f, 0.2f, 0.1f, 0.02f, "#fff6c8");
    Part(car, "car_glass", "Box", sx * (hw - 0.16f), bodyTop - 0.12f, -hl - 0.005f, 0.2f, 0.1f, 0.02f, "#c0202a");
  }
  if (s.spoiler) Part(car, "spoiler", "Box", 0, bodyTop + 0.12f, -hl + 0.1f, s.width * 0.9f, 0.05f, 0.18f, "#dddddd");
  if (s.roofRack) Part(car, "car_glass", "Box", 0, cabinTop + 0.05f, s.cabinZ - s.cabinLength * 0.42f, s.width * 0.7f, 0.05f, 0.06f, "#3a3a3a");
  if (s.stripe) Part(car, "car_glass", "Box", 0, bodyTop + 0.003f, hl * 0.55f, 0.16f, 0.006f, hl * 0.8f, "#ffffffcc");
  Wheels(car, hw, hl, s.wheel);
  Numbers(car, cabinTop, hw, hl, (bodyTop + bodyBottom) * 0.5f, label);
  car.Child("tail_flame").Position(0, bodyBottom + 0.12f, -hl - 0.05f);
  return car;
}

// The number textures: the number's colour with a soft light edge and a darker lower band, so a
// car reads as painted metal and two numbers never share a colour.
Picture NumberTexture(uint32_t colour) {
  const int n = 64;
  Picture p(n, n, Hex(colour));
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float edge = std::min({x, y, n - 1 - x, n - 1 - y}) / 6.0f;
      if (edge < 1.0f) p.Blend(x, y, Hex(0xffffff), 0.35f * (1.0f - edge));
      if (y > n * 0.78f) p.Blend(x, y, Hex(0x000000), 0.18f);
    }
  return p;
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
    out.Png("Texture/Cars/" + std::to_string(rank + 1), NumberTexture(boardcontent::kNumberColours[rank]));
  out.Png("Texture/Cars/shadow", Shadow());
  for (int id = 1; id <= 8; ++id)
    out.Template("Prefab/Cars/normal_cars/car_" + std::to_string(id),
                 Car("car_" + std::to_string(id), kCarShapes[id - 1], "4", "#f7f5ee"));

  // The red car: a numbered car with a red roof band.
  {
    Node red = Car("redCar", kCarShapes[0], "4", "#f7f5ee");
    Part(red, "car_glass", "Box", 0, 0.62f, 0.45f, 0.5f, 0.01f, 0.5f, "#d01c1c");
    out.Template("Prefab/Cars/other_cars/redCar", red);
  }
  // The bomb car: black, with a bomb on its roof.
  {
    Node bomb = Car("bombCar", kCarShapes[3], "", "#2a2a2a");
    for (Node* part : {const_cast<Node*>(bomb.Find("body")), const_cast<Node*>(bomb.Find("cabin"))})
      if (part) (*part->Component("MeshRenderer"))["color"] = Color("#303030");
    Part(bomb, "car_glass", "Cylinder", 0, 1.18f, -0.2f, 0.46f, 0.46f, 0.46f, "#141414");
    Part(bomb, "car_glass", "Box", 0, 1.45f, -0.2f, 0.06f, 0.16f, 0.06f, "#f0c020");
    Part(bomb, "car_glass", "Box", 0, 0.59f, 0.4f, 0.9f, 0.02f, 0.14f, "#e02020");
    out.Template("Prefab/Cars/other_cars/bombCar", bomb);
  }
  // The double car: gold, "x2" on its roof.
  {
    Node dbl = Car("doubleCar", kCarShapes[1], "x2", "#fff1a8");
    for (const char* part : {"body", "cabin"})
      if (Node* n = const_cast<Node*>(dbl.Find(part))) (*n->Component("MeshRenderer"))["color"] = Color("#f2b705");
    out.Template("Prefab/Cars/other_cars/doubleCar", dbl);
  }
  // The rush car: a long truck moved by the level's end, pushing through the cars.
  {
    const CarShape truck = {2.6f, 1.3f, 0.8f, 0.9f, 0.7f, "#223248", "#1a1a1a", false, false, true};
    Node rush = Car("rushCar", truck, "", "#ffffff");
    (*rush.Component("Rigidbody"))["isKinematic"] = true;
    for (const char* part : {"body", "cabin"})
      if (Node* n = const_cast<Node*>(rush.Find(part))) (*n->Component("MeshRenderer"))["color"] = Color("#e8402a");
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
