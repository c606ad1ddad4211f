#pragma once

namespace server {

// The whole quaro-server program: options, economy, store, HTTP, signals. Returns the exit code.
int ServerMain(int argc, char** argv);

}  // namespace server
