#pragma once

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/Threads.h"

inline namespace tessel {

/// The system's fonts, read ahead on one worker for a program that makes this before anything else. The worker
/// reads the font configuration at once: the first widget that measures text has Qt list the fonts, and reading the
/// configuration is most of that; the configuration is the process's, so when Qt asks for it the read is done, or is
/// finished by whichever thread gets there. Once the application is made, ListFonts has the same worker go on to
/// the list itself. Kept until the program ends.
class TFontsAhead {
public:
    TFontsAhead();
    ~TFontsAhead();
    TFontsAhead(const TFontsAhead&) = delete;
    TFontsAhead& operator=(const TFontsAhead&) = delete;

    /// For a program whose application has just been made: has Qt list the system's fonts and find the fonts that
    /// stand in for the interface's font where it lacks a character, after the configuration is read. Both are the
    /// process's and made once, under Qt's lock of its font database, so the first text that a window measures finds
    /// them made, or waits for the worker to finish what it would do itself. The faces that the worker loads to get
    /// there are its own.
    void ListFonts();
    /// Lets the worker end, and waits for what it does: for a program about to end its application, which what the
    /// worker lists belongs to.
    void Finish();

private:
    std::mutex FMutex;
    std::condition_variable FAsked;
    /// The interface's font, as text, once ListFonts is called.
    std::optional<std::string> FFont;
    bool FEnding = false;
    /// Last, so that it ends before what it uses.
    TWorkerThread FWorker;
};

/// Whether a font of the system's goes by that family name, ignoring case. A generic name such as "monospace" only
/// stands for some family, so it is none, whatever Qt's own list of families holds. Reads the list of fonts that the
/// configuration holds, where asking what a font of that family matches would load its face.
bool IsInstalledFontFamily(std::string_view family);

}  // namespace tessel
