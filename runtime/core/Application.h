#pragma once
// Process-wide application state the host fills in: frame rate request, data folder, quit.
#include <string>

namespace runtime {

class Application {
public:
  // Frames per second the game asks for (the real clock paces to it; the virtual clock steps by it).
  static int targetFrameRate() { return _targetFrameRate; }
  static void SetTargetFrameRate(int fps) { _targetFrameRate = fps > 0 ? fps : 60; }

  // The folder holding the store and the logs.
  static const std::string& persistentDataPath() { return _dataPath; }
  static void SetPersistentDataPath(std::string path) { _dataPath = std::move(path); }

  // True in development mode (--dev): the development log is written.
  static bool isEditor();

  static const std::string& version() { return _version; }
  static void SetVersion(std::string v) { _version = std::move(v); }

  // Asks the host to stop after this frame (it sends the quit notification first).
  static void Quit() { _quitRequested = true; }
  static bool QuitRequested() { return _quitRequested; }
  static void ResetQuit() { _quitRequested = false; }

private:
  static inline int _targetFrameRate = 60;
  static inline std::string _dataPath = ".";
  static inline std::string _version = "0.1.0";
  static inline bool _quitRequested = false;
};

// Process-wide singletons register a reset here so tests can start from a clean process state.
// The game never calls ResetForTests.
class SingletonRegistry {
public:
  using ResetFn = void (*)();
  static void Register(ResetFn reset);
  static void ResetForTests();
};

}  // namespace runtime
