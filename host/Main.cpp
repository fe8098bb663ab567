#include "base/Environment.h"
#include "base/Memory.h"
#include "host/Host.h"
#include "ui/FontConfiguration.h"
#include "ui/WidgetApplication.h"

int main(int argc, char** argv) {
    GiveBackLargeBlocksWhenFreed();
    // While the display is connected and the packages load, so that the first window measures its text at once.
    const auto fonts = ReadFontConfigurationAhead();
    SetCommandLine({argv + 1, argv + argc});
    TWidgetApplication application;
    return host::RunIDE();
}
