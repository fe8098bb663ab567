#include "ui/FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <string>

inline namespace tessel {

std::unique_ptr<TWorkerThread> ReadFontConfigurationAhead() {
    return std::make_unique<TWorkerThread>("Font configuration", [](TWorkerThread&) {
        // Loads the configuration's files and the font caches that they name, and makes that the current
        // configuration, which Qt's own initialisation then finds.
        FcInit();
    });
}

std::unique_ptr<TWorkerThread> ListFontsAhead() {
    // A font of the worker's own: a copy would share the faces that Qt finds for it with the main thread's fonts.
    return std::make_unique<TWorkerThread>("Font list", [font = QGuiApplication::font().toString()](TWorkerThread&) {
        QFontDatabase::families();
        QFont own;
        own.fromString(font);
        // The height loads the face with the list of fonts that stand in for it, which Qt keeps for all threads.
        QFontMetrics(own).height();
    });
}

bool IsInstalledFontFamily(std::string_view family) {
    const std::string name(family);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool found = fonts && fonts->nfont > 0;
    if (fonts)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace tessel
