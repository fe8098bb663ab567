/*
 * Carries a dialog's size, splitter panes and column widths from one showing to the next: each
 * function applies the stored values at once, then adds a handler to the dialog's Closed event
 * that reads the current ones back.
 */
#include "tavrin/repository/dialogs/DialogMemory.h"

#include <QHeaderView>
#include <QSplitter>

#include "tavrin/services/AppStrs.h"
#include "ui/Forms.h"

namespace tavrin {

void TDialogMemory::Attach(TDialog& dialog, QSplitter* splitter) {
    dialog.resize(Size);
    if (splitter)
        splitter->setSizes(Panes);
    dialog.Closed.Add([this, &dialog, splitter] {
        Size = dialog.size();
        if (splitter)
            Panes = splitter->sizes();
    });
}

void KeepColumnWidths(TDialog& dialog, QHeaderView& header, const char* section, std::span<const TListColumn> columns) {
    for (int index = 0; const auto& [name, width] : columns)
        header.resizeSection(index++, AppIniFile().ReadInteger(section, name, width));
    // The handler holds the section pointer and the span, not copies, so the name and the column
    // table must still exist when the dialog closes.
    dialog.Closed.Add([&header, section, columns] {
        // Stretched, the last one has the width of whatever was left over.
        header.setStretchLastSection(false);
        for (int index = 0; const auto& column : columns)
            AppIniFile().WriteInteger(section, column.Name, header.sectionSize(index++));
    });
}

}  // namespace tavrin
