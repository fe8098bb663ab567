/*
 * Adds option pages that the dialog lacks, and tracks whether a module's options have changed
 * since they were loaded or saved.
 */
#include "tavrin/editor-core/options/AddInOptions.h"

#include "controls/PropertySheets.h"

namespace tavrin {

void TAddInOptions::CustomizeDialog(TPropertySheetControl& pages, TBaseOptionsForm&) {
    for (const std::string& className : PageClasses())
        if (!pages.Find(className))
            pages.Add(className);
}

void TAddInOptionsEx::LoadOptions() {
    TAddInOptions::LoadOptions();
    FModified = false;
}

void TAddInOptionsEx::SaveOptions() {
    TAddInOptions::SaveOptions();
    FModified = false;
}

void TAddInOptionsEx::SendModified() {
    if (!FModified)
        return;
    // Handlers still see GetIsModified as true; saving then clears it.
    EvModified.Send();
    SaveOptions();
}

}  // namespace tavrin
