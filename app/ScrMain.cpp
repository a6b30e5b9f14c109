// The entry point of tessarine.scr, the Windows screen saver.
#include <string>
#include <vector>

#include "app/SaverMain.h"
#include "platform/CommandLine.h"

int main(int argc, char** argv)
{
    return RunScreenSaver(CommandLineArguments(argc, argv));
}
