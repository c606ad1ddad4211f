#pragma once
// The message box as the server account chain uses it: shows the text with that id and runs
// `callback` when the player presses OK. The message-box screen implements it; `extraParam` is a
// tag for the logs and is not shown.
#include <functional>
#include <string>

class IMessageBox {
public:
  virtual ~IMessageBox() = default;
  virtual void ShowMessage(int id, std::function<void()> callback, const std::string& extraParam) = 0;
};
