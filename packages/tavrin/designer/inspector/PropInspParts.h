#pragma once

#include <QLabel>
#include <QListWidget>
#include <QWidget>
#include <functional>
#include <string>
#include <string_view>

#include "base/Text.h"
#include "ui/Colors.h"

/// The smaller controls of the Object Inspector window.
namespace tavrin {

/// How an instance-list entry "Name=Class" is split: the name before the first "=", the class after it. An entry
/// without "=" is all class.
struct TNamePair {
    std::string Name, ClassName;
};
TNamePair SplitNamePair(std::string_view item);

/// The colours of a name and its class.
struct TNamePairColors {
    TColor Name = clWindowText;
    TColor ClassName = clGrayText;
    bool ShowClassNames = true;
};

/// Draws the name in bold and, when class names are shown and there is one, the class after it in plain text.
void DrawNamePair(QPainter& painter, QRect rect, bool selected, bool grayed, std::string_view name,
                  std::string_view className, const TNamePairColors& colors);

/// What the header shows, and what a click on it does, as the Object Inspector tells it.
struct TInspectorHeaderSource {
    /// The active object's name and class.
    std::function<TNamePair()> Active;
    std::function<TNamePairColors()> Colors;
    /// Drops the instance list down, or closes it when it is down.
    std::function<void()> Clicked;
};

/// The header that names the active object; a click drops down the instance list.
class TInspectorHeader : public QWidget {
public:
    explicit TInspectorHeader(TInspectorHeaderSource source);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    TInspectorHeaderSource FSource;
};

/// The drop-down of the instance list: its entries sorted, drawn as name pairs. Enter or a click accepts one.
class TInstanceListPopup : public QListWidget {
public:
    TInstanceListPopup(QWidget& owner, const TNamePairColors& colors);

    void Fill(const TStrings& items);
    /// Below the owner, as wide as it.
    void DropDown();

    std::function<void(const std::string& text)> OnAccept;
    std::function<void()> OnCancel;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget& FOwner;
    bool FAccepted = false;
};

/// Commands of the selection, shown as links; a disabled one is plain text.
class THotCommands : public QLabel {
public:
    THotCommands();

    void Clear();
    void Add(std::string_view caption, bool enabled);
    int Count() const { return static_cast<int>(FCommands.size()); }

    std::function<void(int index)> OnHotCommandClick;

private:
    void Show();

    std::vector<std::pair<std::string, bool>> FCommands;
};

/// The current row's name, bold, and its description.
class TDescriptionPane : public QWidget {
public:
    TDescriptionPane();

    void SetContent(std::string_view title, std::string_view description);
    std::string Title() const;
    std::string Description() const;

private:
    QLabel* FTitle;
    QLabel* FDescription;
};

}  // namespace tavrin
