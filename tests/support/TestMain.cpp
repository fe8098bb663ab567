#include <gmock/gmock.h>

#include "base/Environment.h"
#include "base/Files.h"
#include "base/Memory.h"
#include "base/WritesAside.h"

/// No test sees the settings, documents or display of whoever runs it. The C library's memory options are the IDE's,
/// for the IDEs that the journeys fork from here as well.
int main(int argc, char** argv) {
    UseTheIDEsMemoryOptions();
    const TTempDirectory home;
    SetProcessEnvironmentVariable("HOME", home.Path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_DOCUMENTS_DIR"})
        SetProcessEnvironmentVariable(name, std::nullopt);
    SetProcessEnvironmentVariable("XDG_RUNTIME_DIR", home.Path());
    SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen");

    testing::InitGoogleMock(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // What the last tests left on its way to the disk gets there before their home goes.
    FinishWritesAside();
    return failed;
}
