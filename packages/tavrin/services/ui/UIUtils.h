#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <span>
#include <string_view>

#include "base/Text.h"
#include "ui/Colors.h"

namespace tavrin {

/// The upright line that follows the mouse while the user drags a column boundary. It shows until it is destroyed.
class TTrackingLine {
public:
    /// In the form's coordinates.
    TTrackingLine(QWidget* form, int top, int bottom);
    TTrackingLine(const TTrackingLine&) = delete;
    ~TTrackingLine() { delete FLine; }

    /// A position before 1 is ignored.
    void SetPosition(int x);

private:
    QPointer<QWidget> FLine;
};

/// Whether hotkeys go in brackets after a caption, as the user's language writes them.
bool IsFarEastLocale();
/// Gives the buttons, and the labels that lead to a control, distinct hotkeys. Hidden ones are left out.
void AssignMnemonics(std::span<QWidget* const> controls);
void AssignMnemonics(QWidget* parent, bool recursive);

bool AllParentsShowing(const QWidget* control);

/// Leaves in the list the files that exist, each once. Answers whether there are none, or the user lets them be
/// replaced.
bool DoOverwriteCheck(TStrings& files, std::string_view caption);
/// Warns of a name with characters above 255. Answers true when the user decides not to go on.
bool PreventUnicodeProjectName(std::string_view fileName);

/// The colour of property values, if the settings name one.
TColor GetPropValueColor(TColor fallback);

/// Writes the texts onto the picture and makes it the splash screen. The note, if any, stands below the title.
void ShowProductSplash(QPixmap picture, bool highlightNote, std::string_view note, std::string_view title);

/// A shipped picture, by its resource name. Throws when it is missing or damaged.
QPixmap LoadPNGResource(std::string_view name);
QPixmap LoadJPegResource(std::string_view name);

}  // namespace tavrin
