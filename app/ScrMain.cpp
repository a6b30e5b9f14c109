// The entry point of tessarine.scr, the Windows screen saver.
#include <string>
#include <vector>

#include "app/SaverMain.h"

int main(int argc, char** argv)
{
    return RunScreenSaver(std::vector<std::string>(argv + 1, argv + argc));
}
