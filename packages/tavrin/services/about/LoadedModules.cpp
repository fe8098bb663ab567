/*
 * Fills a table with one row per loaded module and, in the same loop, builds the plain text that
 * the Copy button puts on the clipboard.
 */
#include "tavrin/services/about/LoadedModules.h"

#include <QTreeWidget>

#include "tavrin/services/about/SystemInfo.h"
#include "ui/Clipboard.h"

namespace tavrin {

TLoaded::TLoaded() : TDialog("Version Information") {
    auto* list = Named<QTreeWidget>("lvModules");
    list->setHeaderLabels({"Name", "Version", "Path"});
    list->setRootIsDecorated(false);
    std::string report;
    for (const auto& [name, version, path] : LoadedModules()) {
        new QTreeWidgetItem(list, ToQt(TStrings{name, version, path}));
        report += Concat({name, ", ", version, ", ", path, "\n"});
    }
    list->resizeColumnToContents(0);

    // The button's handler holds its own copy of the report, because the local one ends with the
    // constructor.
    SetBody(Column{Stretch(list), Buttons(Ok, {Button("bCopy", "&Copy", [report] { SetClipboardText(report); })})});
    resize(fontMetrics().averageCharWidth() * 100, fontMetrics().height() * 28);
}

}  // namespace tavrin
