#include "ui/FontConfiguration.h"

#include <fontconfig/fontconfig.h>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <string>

inline namespace tessel {

TFontsAhead::TFontsAhead()
    : FWorker("Font configuration", [this](TWorkerThread&) {
          // Loads the configuration's files and the font caches that they name, and makes that the current
          // configuration, which Qt's own initialisation then finds.
          FcInit();
          std::unique_lock lock(FMutex);
          FAsked.wait(lock, [this] { return FEnding || FFont; });
          if (FEnding)
              return;
          const std::string font = *FFont;
          lock.unlock();
          QFontDatabase::families();
          // A font of the worker's own: a copy would share the faces that Qt finds for it with the main thread's
          // fonts.
          QFont own;
          own.fromString(QString::fromStdString(font));
          // The height loads the face with the list of fonts that stand in for it, which Qt keeps for all threads.
          QFontMetrics(own).height();
      }) {}

TFontsAhead::~TFontsAhead() {
    Finish();
}

void TFontsAhead::Finish() {
    {
        const std::lock_guard lock(FMutex);
        FEnding = true;
    }
    FAsked.notify_one();
    FWorker.WaitFor();
}

void TFontsAhead::ListFonts() {
    {
        const std::lock_guard lock(FMutex);
        FFont = QGuiApplication::font().toString().toStdString();
    }
    FAsked.notify_one();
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
