#pragma once

#include <QColor>
#include <QStringList>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "ui/Colors.h"

class QWidget;

/// The edge between our text and colours and Qt's.
inline namespace tessel {

QString ToQt(std::string_view text);
QStringList ToQt(const TStrings& items);
std::string FromQt(const QString& text);
TStrings FromQt(const QStringList& items);

/// clNone and clDefault give an invalid QColor, and that gives clNone.
QColor ToQColor(TColor color);
TColor FromQColor(const QColor& color);

/// What an edit, memo, combo box or spin box holds; the caption of a label, button or group; a window's title.
std::string Text(const QWidget* widget);
/// A combo box that cannot be edited selects the item with that text.
void SetText(QWidget* widget, std::string_view text);

/// The lines of a combo box or list box.
TStrings Items(const QWidget* list);
void SetItems(QWidget* list, const TStrings& items);

}  // namespace tessel
