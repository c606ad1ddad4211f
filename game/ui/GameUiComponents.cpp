/*
 * Registers each UI component type under a string equal to its class name; renaming a class leaves
 * its string as it was, so the two have to be kept in step by hand.
 */
#include "game/ui/GameUiComponents.h"

#include "game/ui/ButtonHander.h"
#include "game/ui/UIQuaroManager.h"
#include "game/ui/Widgets.h"
#include "runtime/core/ComponentRegistry.h"

void RegisterGameUiComponents() {
  runtime::RegisterComponent<UIQuaroManager>("UIQuaroManager");
  runtime::RegisterComponent<ButtonHander>("ButtonHander");
  runtime::RegisterComponent<Tip>("Tip");
  runtime::RegisterComponent<TextUtil>("TextUtil");
  runtime::RegisterComponent<TextImageUtil>("TextImageUtil");
  runtime::RegisterComponent<GoldUtil>("GoldUtil");
  runtime::RegisterComponent<UIFixUtil>("UIFixUtil");
}
