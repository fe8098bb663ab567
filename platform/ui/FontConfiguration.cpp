#include "ui/FontConfiguration.h"

#include <fontconfig/fontconfig.h>

inline namespace tessel {

std::unique_ptr<TWorkerThread> ReadFontConfigurationAhead() {
    return std::make_unique<TWorkerThread>("Font configuration", [](TWorkerThread&) {
        // Loads the configuration's files and the font caches that they name, and makes that the current
        // configuration, which Qt's own initialisation then finds.
        FcInit();
    });
}

}  // namespace tessel
