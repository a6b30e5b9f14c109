#include <iostream>

#include "tools/replay/Replay.h"

int main(int argc, char** argv) { return ReplayMain(argc, argv, std::cin, std::cout, std::cerr); }
