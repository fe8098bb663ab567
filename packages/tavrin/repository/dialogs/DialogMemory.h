#pragma once

#include <QList>
#include <QSize>
#include <span>
#include <string_view>
#include <vector>

class QHeaderView;
class QSplitter;

inline namespace tessel {
class TDialog;
}

/// What the dialogs of this folder keep from one time to the next.
namespace tavrin {

/// A dialog's size and the panes of its splitter, for as long as the IDE runs. Keep one in a static variable.
struct TDialogMemory {
    /// Applies them now, and takes them back when the dialog closes.
    void Attach(TDialog& dialog, QSplitter* splitter = nullptr);

    QSize Size;
    QList<int> Panes;
};

struct TListColumn {
    /// Its caption, and the name of its width in the settings.
    const char* Name;
    int DefaultWidth;
};

/// Gives the columns the widths that a section of the settings holds, and stores them when the dialog closes.
void KeepColumnWidths(TDialog& dialog, QHeaderView& header, const char* section, std::span<const TListColumn> columns);

}  // namespace tavrin
