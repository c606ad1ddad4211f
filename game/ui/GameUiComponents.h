#pragma once
// Registers the UI framework's components for content: UIQuaroManager, ButtonHander, Tip,
// TextUtil, TextImageUtil, GoldUtil, UIFixUtil.
void RegisterGameUiComponents();
