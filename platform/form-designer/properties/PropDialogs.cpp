#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <climits>
#include <cstdlib>

#include "base/Format.h"
#include "form-designer/properties/PropKinds.h"
#include "plugin-api/Services.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

inline namespace dravel {

namespace {

QWidget* DialogParent() { return QApplication::activeWindow(); }

std::optional<TColor> PickColor(TColor current, std::string_view title) {
    // A colour of the desktop's palette has no RGB of its own here: the dialog starts from black for it.
    const QColor start = ToQColor(current);
    const QColor chosen = QColorDialog::getColor(start.isValid() ? start : QColor(Qt::black), DialogParent(),
                                                 ToQt(title));
    if (!chosen.isValid())
        return std::nullopt;
    // A colour of the desktop's palette is shown by what it is now; taken as it was shown, it stays the desktop's.
    if (start.isValid() && chosen == start)
        return current;
    return FromQColor(chosen);
}

/// The family's own name for a weight and slant, such as "Book" or "Regular". The dialog finds the style to show by
/// its name and takes the family's first one, which may be "Oblique", where a generic name such as "Normal" is not
/// among the family's styles. Of styles that weigh alike, the shortest name is the plain one ("Bold", not
/// "Condensed Bold").
QString StyleOf(const QString& family, bool bold, bool italic) {
    const int weight = bold ? QFont::Bold : QFont::Normal;
    QString found;
    int nearest = INT_MAX;
    for (const QString& style : QFontDatabase::styles(family)) {
        if (QFontDatabase::italic(family, style) != italic)
            continue;
        const int distance = std::abs(QFontDatabase::weight(family, style) - weight);
        if (distance < nearest || (distance == nearest && style.size() < found.size())) {
            found = style;
            nearest = distance;
        }
    }
    return found;
}

std::optional<TPropertyDialogs::TFontChoice> PickFont(const TPropertyDialogs::TFontChoice& current,
                                                     std::string_view title) {
    QFont font(ToQt(current.Name));
    if (current.Size > 0)
        font.setPointSize(current.Size);
    font.setBold(current.Bold);
    font.setItalic(current.Italic);
    font.setUnderline(current.Underline);
    font.setStrikeOut(current.StrikeOut);
    // A name such as "Sans Serif" stands for a family that the desktop picks; the dialog offers that family's own
    // styles, Bold among them. The stored name stays as it was unless the user picks another family.
    const QString family = QFontInfo(font).family();
    font.setFamily(family);
    if (const QString style = StyleOf(family, current.Bold, current.Italic); !style.isEmpty())
        font.setStyleName(style);
    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, font, DialogParent(), ToQt(title));
    if (!accepted)
        return std::nullopt;
    return TPropertyDialogs::TFontChoice{.Name = chosen.family() == family ? current.Name : FromQt(chosen.family()),
                                         .Size = chosen.pointSize(),
                                         .Bold = chosen.bold(),
                                         .Italic = chosen.italic(),
                                         .Underline = chosen.underline(),
                                         .StrikeOut = chosen.strikeOut()};
}

/// One line of the memo is one string of the list.
class TStringListEditor : public TDialog {
public:
    TStringListEditor(std::string_view text, std::string_view title) : TDialog("String List Editor") {
        SetCaption(Format("String List Editor - %s", title));
        FMemo = Memo("Memo", text.ends_with('\n') ? text.substr(0, text.size() - 1) : text);
        FMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
        FCount = Label("LineCount");
        SetBody(Column{FCount, FMemo, Buttons(Ok | Cancel)});
        ShowCount();
        Connect(FMemo, &QPlainTextEdit::textChanged, this, [this] { ShowCount(); });
    }

    std::string Lines() const {
        const std::string text = Text(FMemo);
        return text.empty() ? text : text + "\n";
    }

private:
    void ShowCount() {
        const int lines = FMemo->toPlainText().isEmpty() ? 0 : FMemo->blockCount();
        SetText(FCount, Format(lines == 1 ? "%d line" : "%d lines", lines));
    }

    QPlainTextEdit* FMemo;
    QLabel* FCount;
};

std::optional<std::string> EditLines(std::string_view text, std::string_view title) {
    TStringListEditor editor(text, title);
    if (!editor.Execute())
        return std::nullopt;
    return editor.Lines();
}

/// Loads a picture from a file, or clears it.
class TPictureEditor : public TDialog {
public:
    TPictureEditor(bool hasPicture, std::string_view title) : TDialog("Picture Editor") {
        SetCaption(Format("Picture Editor - %s", title));
        FFile = Label("FileLabel", hasPicture ? "(picture)" : "(None)");
        auto* load = Button("LoadButton", "&Load...", [this] {
            const QString file = QFileDialog::getOpenFileName(
                this, "Load Picture", {}, "Images (*.png *.bmp *.jpg *.jpeg *.gif *.xpm *.svg);;All files (*)");
            if (file.isEmpty())
                return;
            FChoice = FromQt(file);
            SetText(FFile, *FChoice);
        });
        auto* clear = Button("ClearButton", "&Clear", [this] {
            FChoice = std::string();
            SetText(FFile, "(None)");
        });
        SetBody(Column{FFile, Row{load, clear, Stretch()}, Buttons(Ok | Cancel)});
    }

    std::optional<std::string> FChoice;

private:
    QLabel* FFile;
};

std::optional<std::string> PickPicture(bool hasPicture, std::string_view title) {
    TPictureEditor editor(hasPicture, title);
    return editor.Execute() ? editor.FChoice : std::nullopt;
}

}  // namespace

TPropertyDialogs DefaultPropertyDialogs() {
    return {.PickColor = PickColor, .PickFont = PickFont, .EditLines = EditLines, .PickPicture = PickPicture};
}

TPropertyDialogs PropertyDialogs() {
    if (const auto offered = Service<IPropertyDialogs>())
        return offered->GetPropertyDialogs();
    return DefaultPropertyDialogs();
}

}  // namespace dravel
