/*
 * Ties each component class of the board and the cars to a fixed text name in the runtime's
 * component registry. The board start-up looks for a Game component on the roots of the loaded
 * scene, so this has to run before that scene is loaded.
 */
#include "game/board/BoardComponents.h"

#include "game/board/ComboTip.h"
#include "game/board/Game.h"
#include "game/board/GameConfig.h"
#include "game/cars/BezierCurve.h"
#include "game/cars/CarRotateCoin.h"
#include "game/cars/ColliderState.h"
#include "game/cars/DragController.h"
#include "game/cars/EnemyCar.h"
#include "game/cars/EnemyCarNum.h"
#include "game/cars/GameGenerate.h"
#include "game/cars/HeroCar.h"
#include "game/cars/MergeEnemyGenerate.h"
#include "game/cars/RushCarGenerate.h"
#include "runtime/core/ComponentRegistry.h"

namespace GameLogic {

// The strings are lookup keys, independent of the C++ names: after renaming a class, keep its
// string or change the scene and templates with it.
void RegisterBoardComponents() {
  runtime::RegisterComponent<Game>("Game");
  runtime::RegisterComponent<GameConfig>("GameConfig");
  runtime::RegisterComponent<GameGenerate>("GameGenerate");
  runtime::RegisterComponent<ComboTip>("ComboTip");
  runtime::RegisterComponent<HeroCar>("HeroCar");
  runtime::RegisterComponent<DragController>("DragController");
  runtime::RegisterComponent<EnemyCar>("EnemyCar");
  runtime::RegisterComponent<EnemyCarNum>("EnemyCarNum");
  runtime::RegisterComponent<BezierCurveNoTransformPoint>("BezierCurveNoTransformPoint");
  runtime::RegisterComponent<ColliderState>("ColliderState");
  runtime::RegisterComponent<CarRotateCoin>("CarRotateCoin");
  runtime::RegisterComponent<NewCarMax>("NewCarMax");
  runtime::RegisterComponent<PassLevelRushCar>("PassLevelRushCar");
}

}  // namespace GameLogic
