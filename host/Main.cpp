#include "base/Environment.h"
#include "base/Memory.h"
#include "host/Host.h"
#include "ui/Application.h"

int main(int argc, char** argv) {
    GiveBackLargeBlocksWhenFreed();
    SetCommandLine({argv + 1, argv + argc});
    TApplication application;
    return host::RunIDE();
}
