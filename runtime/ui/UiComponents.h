#pragma once
namespace runtime {
// Registers the UI components for content: Canvas, CanvasGroup, RectMask2D, RectTransform, Image,
// Text, Button, Toggle, ToggleGroup, Slider, InputField, the layout groups, LayoutElement and
// EventSystem.
void RegisterUiComponents();
}  // namespace runtime
