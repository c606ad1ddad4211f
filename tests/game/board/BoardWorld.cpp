/*
 * Builds a playable board for tests and drives it frame by frame, with a window or without. The
 * constructor sets up the managers, content, physics settings, scene and player record in that
 * order, then starts the board and by default waits until it is filled. Tests then place or clear
 * cars, step time and read the street back, while RecordingEvents keeps the calls the game makes
 * to its events. Much of the state is global to the process, so the destructor takes it down in a
 * fixed order.
 */
#include "tests/game/board/BoardWorld.h"

#include <algorithm>

#include "game/base/RoutineHost.h"
#include "game/board/BoardComponents.h"
#include "game/board/BoardStartUp.h"
#include "game/board/Game.h"
#include "game/shell/GameContext.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/HeroCar.h"
#include "game/platform/AudioQuaroManager.h"
#include "game/profile/UserQuaroManager.h"
#include "game/tables/TableQuaroManager.h"
#include "runtime/app/WindowHost.h"
#include "runtime/assets/Resources.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/core/Core.h"
#include "runtime/physics/Physics.h"
#include "runtime/physics/PhysicsComponents.h"
#include "runtime/physics/PhysicsSettings.h"
#include "runtime/render/Camera.h"
#include "runtime/render/RenderComponents.h"
#include "runtime/render/RenderSystem.h"
#include "runtime/services/HttpSystem.h"
#include "runtime/services/KeyValueStore.h"
#include "runtime/services/Random.h"
#include "runtime/tween/Tween.h"
#include "runtime/ui/UiComponents.h"
#include "tests/support/ProfileAccess.h"

namespace boardtest {

// Matches the whole string, arguments included: "OfferLuckyDraw(true)" and "OfferLuckyDraw(false)"
// are counted apart.
int RecordingEvents::Count(const std::string& call) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}
void RecordingEvents::CarCountChanged(int32_t count) {
  calls.push_back("CarCountChanged");
  carCounts.push_back(count);
}
// The offer is recorded even when refused. It is accepted only if the test asked for that and the
// game allows opening now.
bool RecordingEvents::OfferLuckyDraw(bool mayOpen) {
  calls.push_back(mayOpen ? "OfferLuckyDraw(true)" : "OfferLuckyDraw(false)");
  return luckyDrawOpensOnMerge && mayOpen;
}
void RecordingEvents::HeroLaunched(GameLogic::HeroCarType carType) {
  calls.push_back("HeroLaunched " + std::string(GameLogic::HeroCarTypeName(carType)));
}
void RecordingEvents::CoinCarMerged(int32_t coin, const glm::vec3&) {
  calls.push_back("CoinCarMerged");
  coinsPaid.push_back(coin);
}

namespace {
// The routine host of a game without its start-up (GameStart takes the part in the game).
class TestHost final : public runtime::Component {
public:
  // Must run before the board starts, so that a host is in place for the routines the board needs.
  void Awake() override { RoutineHost::Set(this); }
};
}  // namespace

BoardWorld::BoardWorld(BoardOptions options) {
  // A game context of its own: fresh managers, the record's store in memory, a scripted server.
  GameContext::BackEnds backEnds = GameContext::NullBackEnds();
  auto transport = std::make_unique<runtime::ScriptedHttpTransport>();
  // The context takes ownership of the transport, so this plain pointer is taken before the move
  // and is valid only as long as _context lives.
  _http = transport.get();
  backEnds.http = std::move(transport);
  _context = std::make_unique<GameContext>(std::move(backEnds));
  runtime::TimeControl::Reset();
  runtime::RegisterCoreComponents();
  runtime::RegisterRenderComponents();
  runtime::RegisterUiComponents();
  runtime::RegisterAudioComponents();
  runtime::RegisterPhysicsComponents();
  GameLogic::RegisterBoardComponents();
  // Seeded before the board is built, so the same options give the same random draws.
  runtime::Random::Global().Seed(options.seed);

  // Roots are global and would pile up from one world to the next, so the old ones go first.
  // Refresh comes after both new roots are added.
  runtime::Resources::ClearRoots();
  runtime::Resources::AddRoot(QUARO_TEST_CONTENT_DIR);
  runtime::Resources::AddRoot(QUARO_TEST_GENERATED_CONTENT_DIR);
  runtime::Resources::Refresh();
  // Starts from the defaults, so settings from an earlier world cannot linger. If the settings
  // text is missing or does not parse, the defaults stay.
  runtime::Physics::ResetSettings();
  if (auto text = runtime::Resources::LoadText("Settings/Physics"))
    if (auto settings = runtime::PhysicsSettings::Parse(*text)) settings.settings->Apply();

  _scene = std::make_unique<runtime::Scene>();
  if (options.windowed) {
    _window = std::make_unique<runtime::WindowHost>();
    runtime::AppOptions app;
    std::string why;
    // A window that cannot open is dropped and the world runs headless instead, so a test that
    // needs pixels has to check windowed() first.
    if (!_window->Open(*_scene, app, &why)) _window.reset();
  }
  if (!_window) runtime::AddHeadlessSystems(*_scene);
  runtime::AddHttpSystem(*_scene);
  runtime::GameObject::Create("RoutineHost")->AddComponent<TestHost>();
  runtime::GameObject::Create("Audios");

  TableQuaroManager::Instance().Init();
  ProfileTestAccess::Slot() = std::make_unique<UserData>();
  ProfileTestAccess::Slot()->CarMaxNumber = 128;
  // The test's changes come after the defaults and before StartBoard, so they can override
  // CarMaxNumber and the board is built from the changed record.
  if (options.record) options.record(*ProfileTestAccess::Slot());
  AudioQuaroManager::Instance().Init();

  _events = std::make_shared<RecordingEvents>();
  // Set before StartBoard, so that calls made while the board is being built are recorded too.
  logic().SetEvents(_events);
  _built = GameLogic::StartBoard();
  logic().CanPlay = options.canPlay;
  if (_built && options.waitForBoard) {
    // Gives up after ten simulated seconds without reporting it; a test that depends on a full
    // board has to check for itself.
    Until([this] { return !logic().GameGenerate->IsFilling(); }, 10.0f);
    Frames(2);
  }
}

// Tweens stop while the objects they move still exist. The scene goes before the window it was
// opened with, and the context goes last because components may still reach its managers while
// they are destroyed.
BoardWorld::~BoardWorld() {
  runtime::Tweens::KillAll();
  _scene.reset();
  _window.reset();
  runtime::Physics::ResetSettings();
  _context.reset();
}

bool BoardWorld::Screenshot(const std::string& path) {
  if (!_window) return false;
  runtime::RenderSystem* render = _window->systems().render;
  render->RequestScreenshot(path, runtime::Time::timeAsDouble());
  // The picture is taken by a later frame, so this advances the game by up to five frames, about
  // 0.08 seconds. It returns false if none of them delivers it.
  for (int i = 0; i < 5 && !render->screenshotDone(); ++i) Frames(1);
  return render->screenshotDone() && render->screenshotOk();
}

GameLogic::Game& BoardWorld::game() { return *logic().Game; }
// The reference points into the shared slot and dangles once the slot is given another record.
UserData& BoardWorld::record() { return *ProfileTestAccess::Slot(); }

void BoardWorld::Frames(int count) {
  for (int i = 0; i < count; ++i) _scene->RunFrame(1.0f / 60.0f);
}

// The condition is checked before each frame and once more after the last, so zero seconds still
// checks once and a condition already met costs no frame.
bool BoardWorld::Until(const std::function<bool()>& done, float seconds) {
  const int frames = static_cast<int>(seconds * 60.0f);
  for (int i = 0; i < frames; ++i) {
    if (done()) return true;
    Frames(1);
  }
  return done();
}

// Places a car on the ground, turned half round as placed cars are. Returns null if nothing was
// spawned.
GameLogic::EnemyCar* BoardWorld::Car(int32_t number, glm::vec2 xz) {
  auto& generate = *logic().GameGenerate;
  const glm::quat halfTurn = glm::angleAxis(glm::radians(180.0f), glm::vec3(0, 1, 0));
  GameLogic::EnemyKeyInfo info(GameLogic::TransformCopy({xz.x, 0.0f, xz.y}, halfTurn, glm::vec3(1.0f)), number, false);
  runtime::GameObject* car = generate.SingleEnemyGenerate->Spawn(info);
  return car ? car->GetComponent<GameLogic::EnemyCar>() : nullptr;
}

std::vector<GameLogic::EnemyCar*> BoardWorld::Cars() const {
  std::vector<GameLogic::EnemyCar*> out;
  auto& logic = GameLogic::QuaroGameLogicManager::Instance();
  if (!logic.Game) return out;
  // A car marked for destruction can remain a child of the container for a while, so it is skipped
  // and counts as gone at once.
  for (runtime::Transform* t : logic.Game->EnemyContainer->Children())
    if (!t->gameObject().IsDestroyPending())
      if (auto* car = t->gameObject().GetComponent<GameLogic::EnemyCar>()) out.push_back(car);
  return out;
}

std::vector<int32_t> BoardWorld::Numbers() const {
  std::vector<int32_t> out;
  for (auto* car : Cars()) out.push_back(car->CarNumber);
  // Sorted, so that two boards compare equal whatever the order of their cars in the container.
  std::sort(out.begin(), out.end());
  return out;
}

void BoardWorld::FillStreet(int count) {
  const int32_t numbers[] = {4, 8, 16, 32, 64, 128, 256, 512, 1024};
  // Rows of five, with the numbers repeating after nine. Car 7, for example, is 512 at x 0, z 7.7.
  // Neighbours are 1, 4, 5 or 6 places apart in the sequence, so no two of them carry the same
  // number, even diagonally.
  for (int i = 0; i < count; ++i)
    Car(numbers[i % 9], {-2.4f + 1.2f * static_cast<float>(i % 5), 5.5f + 2.2f * static_cast<float>(i / 5)});
}

// Works on the list Cars() returned, so removing children does not disturb the loop. Detaching and
// destroying at once leaves the street empty in the same frame, without waiting for the next.
void BoardWorld::ClearStreet() {
  for (auto* car : Cars()) {
    car->transform().SetParent(nullptr, false);
    runtime::DestroyImmediate(&car->gameObject());
  }
}

GameLogic::HeroCar* BoardWorld::Hero() const { return GameLogic::QuaroGameLogicManager::Instance().HeroCar.Get(); }

// Steps the game for up to three seconds, so cars already moving travel on meanwhile. Returns null
// if no hero is waiting by then.
GameLogic::HeroCar* BoardWorld::WaitingHero() {
  Until([this] { return Hero() && Hero()->IsWaiting(); }, 3.0f);
  return Hero() && Hero()->IsWaiting() ? Hero() : nullptr;
}

// Drops the depth. Screen y grows upwards, so a caller looking up a pixel in an image has to
// subtract it from the image height.
glm::vec2 BoardWorld::ScreenOf(const glm::vec3& world) {
  return glm::vec2(logic().Game->GameCamera->WorldToScreenPoint(world));
}

}  // namespace boardtest
