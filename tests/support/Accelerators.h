#pragma once

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <cctype>
#include <map>
#include <string>

#include "base/Text.h"

/// The letter that "&" marks in a caption, lower-cased; 0 when there is none.
inline char HotkeyOf(const QString& caption) {
    const std::string text = caption.toStdString();
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '&') {
            if (text[i + 1] != '&')
                return static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
            ++i;
        }
    return 0;
}

/// Collects captions by their accelerator and tells of each second use, as "first / second", and of a label's
/// accelerator that has no control to lead to.
class TAcceleratorCheck {
public:
    explicit TAcceleratorCheck(std::string where) : FWhere(std::move(where)) {}

    void Add(const QString& caption) {
        if (const char key = HotkeyOf(caption))
            if (auto [at, fresh] = FTaken.emplace(key, caption.toStdString()); !fresh)
                FClashes.push_back(FWhere + ": " + at->second + " / " + caption.toStdString());
    }

    /// The captions that a user sees in a window: buttons, labels, group boxes and tabs.
    void AddShown(const QWidget& window) {
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            if (!widget->isVisibleTo(&window))
                continue;
            if (auto* button = qobject_cast<const QAbstractButton*>(widget))
                Add(button->text());
            else if (auto* label = qobject_cast<const QLabel*>(widget)) {
                if (!HotkeyOf(label->text()))
                    continue;
                if (label->buddy())
                    Add(label->text());
                else
                    FClashes.push_back(FWhere + ": " + label->text().toStdString() + " leads nowhere");
            } else if (auto* box = qobject_cast<const QGroupBox*>(widget))
                Add(box->title());
            else if (auto* tabs = qobject_cast<const QTabBar*>(widget))
                for (int i = 0; i < tabs->count(); ++i)
                    Add(tabs->tabText(i));
        }
    }

    /// The visible items of a menu.
    void AddItems(const QMenu& menu) {
        for (const QAction* item : menu.actions())
            if (!item->isSeparator() && item->isVisible())
                Add(item->text());
    }

    const TStrings& Clashes() const { return FClashes; }

private:
    std::string FWhere;
    std::map<char, std::string> FTaken;
    TStrings FClashes;
};
