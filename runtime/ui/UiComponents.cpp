/*
 * Ties the UI's concrete component types to the names content uses for them, all in one call, so a
 * new UI component needs its own line here before content can name it.
 */
#include "runtime/ui/UiComponents.h"

#include "runtime/core/ComponentRegistry.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/EventSystem.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/LayoutGroup.h"
#include "runtime/ui/LayoutMirror.h"
#include "runtime/ui/RectTransform.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/Toggle.h"

namespace runtime {

void RegisterUiComponents() {
  RegisterComponent<Canvas>("Canvas");
  RegisterComponent<CanvasGroup>("CanvasGroup");
  RegisterComponent<RectMask2D>("RectMask2D");
  RegisterComponent<RectTransform>("RectTransform");
  RegisterComponent<Image>("Image");
  RegisterComponent<Text>("Text");
  RegisterComponent<Button>("Button");
  RegisterComponent<Toggle>("Toggle");
  RegisterComponent<ToggleGroup>("ToggleGroup");
  RegisterComponent<Slider>("Slider");
  RegisterComponent<InputField>("InputField");
  // Only the final layout classes are listed: LayoutGroup and HorizontalOrVerticalLayoutGroup
  // leave Arrange pure, so they cannot be created.
  RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup");
  RegisterComponent<VerticalLayoutGroup>("VerticalLayoutGroup");
  RegisterComponent<GridLayoutGroup>("GridLayoutGroup");
  RegisterComponent<LayoutElement>("LayoutElement");
  RegisterComponent<EventSystem>("EventSystem");
  // Registered like the visible controls, so content can mark nodes that keep their reading
  // direction.
  RegisterComponent<KeepLeftToRight>("KeepLeftToRight");
  RegisterComponent<MirroredLayout>("MirroredLayout");
}

}  // namespace runtime
