#include "ui/PrintingLibrary.h"

#include "base/Format.h"
#include "base/Packages.h"

inline namespace tessel {

IPrintingLibrary& QtPrinting() {
    // Loaded once and never unloaded: printers and pictures may be made at any time.
    static IPrintingLibrary* library = nullptr;
    if (!library) {
        const TLibraryModule& module = LoadPackage("liborvo-printing.so");
        const auto entry = reinterpret_cast<decltype(&::PrintingLibrary)>(module.FindSymbol("PrintingLibrary"));
        if (!entry)
            throw EPackageError(Format("%s has no entry for printing", module.FileName()));
        library = entry();
    }
    return *library;
}

}  // namespace tessel
