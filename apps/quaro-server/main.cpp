// quaro-server: the game server the game talks to (see `quaro-server --help`).
#include "server/ServerMain.h"

int main(int argc, char** argv) { return server::ServerMain(argc, argv); }
