/*
 * Converts strings, lists and colours between the program's types and Qt's, and reads and writes
 * widgets' text on top of that. Strings cross as UTF-8, and the list forms convert item by item
 * through the single ones. Text and SetText test the widget's class in the same order and end at
 * the window title, so a new kind of widget needs a branch in both.
 */
#include "ui/QtText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolTip>

inline namespace tessel {

QString ToQt(std::string_view text) {
    // The length goes along, so the view needs no terminating null and may be a slice of a longer
    // string.
    return QString::fromUtf8(text.data(), std::ssize(text));
}

QStringList ToQt(const TStrings& items) {
    QStringList result;
    for (const auto& item : items)
        result.push_back(ToQt(item));
    return result;
}

std::string FromQt(const QString& text) {
    return text.toStdString();
}

TStrings FromQt(const QStringList& items) {
    TStrings result;
    for (const auto& item : items)
        result.push_back(FromQt(item));
    return result;
}

QColor ToQColor(TColor color) {
    // The palette is read at each call, so a colour obtained before a change of theme does not
    // follow it.
    auto role = [](QPalette::ColorRole role) { return QApplication::palette().color(role); };
    switch (color) {
        case clNone:
        case clDefault: return {};
        case clWindow: return role(QPalette::Base);
        case clWindowText: return role(QPalette::Text);
        case clHighlight: return role(QPalette::Highlight);
        case clHighlightText: return role(QPalette::HighlightedText);
        case clBtnFace: return role(QPalette::Window);
        case clBtnShadow: return role(QPalette::Dark);
        case clBtnText: return role(QPalette::ButtonText);
        case clBtnHighlight: return role(QPalette::Light);
        case clHotLight: return role(QPalette::Link);
        case clGrayText: return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        case clInfoText: return QToolTip::palette().color(QPalette::ToolTipText);
        case clInfoBk: return QToolTip::palette().color(QPalette::ToolTipBase);
    }
    // A value that matched no case above but has 0xFF in its top byte is not read as red, green
    // and blue.
    if (color >> 24 == 0xFF)
        return role(QPalette::Window);
    // Red is the lowest byte: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
    return QColor(color & 0xFF, color >> 8 & 0xFF, color >> 16 & 0xFF);
}

TColor FromQColor(const QColor& color) {
    // Red 255, green 128, blue 0 gives 0x0080FF. Alpha is dropped, and a palette colour comes back
    // as plain numbers, not as the name it was asked by.
    return color.isValid() ? color.red() | color.green() << 8 | color.blue() << 16 : clNone;
}

std::string Text(const QWidget* widget) {
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return FromQt(edit->text());
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return FromQt(combo->currentText());
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(widget))
        return FromQt(memo->toPlainText());
    if (auto* spin = qobject_cast<const QSpinBox*>(widget))
        return FromQt(spin->cleanText());
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return FromQt(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return FromQt(button->text());
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return FromQt(group->title());
    // Reached by any class not tested above, a QTextEdit among them. The widget must not be null:
    // the casts let null through to here.
    return FromQt(widget->windowTitle());
}

void SetText(QWidget* widget, std::string_view text) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(ToQt(text));
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setCurrentText(ToQt(text));
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(widget))
        memo->setPlainText(ToQt(text));
    else if (auto* spin = qobject_cast<QSpinBox*>(widget))
        spin->setValue(StrToIntDef(text, spin->value()));
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(ToQt(text));
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(ToQt(text));
    else if (auto* group = qobject_cast<QGroupBox*>(widget))
        group->setTitle(ToQt(text));
    else
        widget->setWindowTitle(ToQt(text));
}

TStrings Items(const QWidget* list) {
    TStrings items;
    if (auto* combo = qobject_cast<const QComboBox*>(list)) {
        for (int index = 0; index < combo->count(); ++index)
            items.push_back(FromQt(combo->itemText(index)));
    } else if (auto* box = qobject_cast<const QListWidget*>(list)) {
        for (int index = 0; index < box->count(); ++index)
            items.push_back(FromQt(box->item(index)->text()));
    }
    return items;
}

void SetItems(QWidget* list, const TStrings& items) {
    if (auto* combo = qobject_cast<QComboBox*>(list)) {
        // Taken before clear, which empties the current text too.
        const QString text = combo->currentText();
        combo->clear();
        combo->addItems(ToQt(items));
        // If B was current, the new items B and C leave B current. Where the text is gone, an
        // editable box still shows it, and another keeps what adding the items made current.
        combo->setCurrentText(text);
    } else if (auto* box = qobject_cast<QListWidget*>(list)) {
        box->clear();
        box->addItems(ToQt(items));
    }
}

}  // namespace tessel
