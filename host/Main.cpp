#include "base/Environment.h"
#include "base/Memory.h"
#include "host/Host.h"
#include "ui/WidgetApplication.h"

int main(int argc, char** argv) {
    GiveBackLargeBlocksWhenFreed();
    SetCommandLine({argv + 1, argv + argc});
    TWidgetApplication application;
    return host::RunIDE();
}
