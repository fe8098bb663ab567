/*
 * Small helpers for forms and dialogs: a line shown while dragging, hotkeys for captions,
 * questions before overwriting or using a project name, and pictures for the splash screen.
 * AssignMnemonics gathers the controls that can take a hotkey and has all their captions worked
 * out in one call. The questions go through TMessageBox, and the settings used here are in the
 * "Globals" section of the application's ini file.
 */
#include "tavrin/services/ui/UIUtils.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QPainter>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Resources.h"
#include "plugin-api/ProductInfo.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/ui/Mnemonics.h"
#include "tavrin/services/utils/StringUtils.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

bool TakesMnemonic(QWidget* control) {
    auto* label = qobject_cast<QLabel*>(control);
    // Qt also reports a widget as hidden before its form is first shown. Only one hidden by an
    // explicit call is left out, so hotkeys can be assigned while a form is still being built.
    const bool hidden = control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide);
    return !hidden && (label ? label->buddy() != nullptr : qobject_cast<QAbstractButton*>(control) != nullptr);
}

}  // namespace

bool IsFarEastLocale() {
    const QLocale::Language language = QLocale::system().language();
    return language == QLocale::Chinese || language == QLocale::Japanese || language == QLocale::Korean;
}

TTrackingLine::TTrackingLine(QWidget* form, int top, int bottom) : FLine(Named<QWidget>("TrackingLine", form)) {
    constexpr int LineWidth = 3;
    FLine->setGeometry(0, top, LineWidth, bottom - top);
    // Mouse events go on to the widgets beneath, so the line does not interrupt the drag that
    // moves it.
    FLine->setAttribute(Qt::WA_TransparentForMouseEvents);
    FLine->setBackgroundRole(QPalette::Highlight);
    FLine->setAutoFillBackground(true);
    FLine->hide();
}

void TTrackingLine::SetPosition(int x) {
    // The form owns the line as its child and may destroy it first; the QPointer is then null, and
    // both this test and the destructor's delete allow for that.
    if (!FLine || x < 1)
        return;
    FLine->move(x, FLine->y());
    FLine->show();
}

void AssignMnemonics(std::span<QWidget* const> controls) {
    // `taking` and `captions` run in parallel: the caption at an index belongs to the control at
    // the same index, so AssignHotkeys must keep their number and order.
    std::vector<QWidget*> taking;
    TStrings captions;
    for (QWidget* control : controls)
        if (TakesMnemonic(control)) {
            taking.push_back(control);
            captions.push_back(Text(control));
        }
    captions = AssignHotkeys(std::move(captions), IsFarEastLocale());
    for (size_t index = 0; index < taking.size(); ++index)
        SetText(taking[index], captions[index]);
}

void AssignMnemonics(QWidget* parent, bool recursive) {
    std::vector<QWidget*> controls;
    // A lambda cannot name itself, so it is handed itself as `self`. Each child is listed before
    // its own children.
    auto collect = [&](auto& self, QWidget* container) -> void {
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            controls.push_back(child);
            if (recursive)
                self(self, child);
        }
    };
    collect(collect, parent);
    AssignMnemonics(controls);
}

bool AllParentsShowing(const QWidget* control) {
    // Qt's isVisible() is true only when the ancestors up to the window are shown too, so no walk
    // over the parents is needed. A null control answers false.
    return control && control->isVisible();
}

bool DoOverwriteCheck(TStrings& files, std::string_view caption) {
    std::set<std::string> seen;
    // Existence is tested first, so only existing files enter `seen`. Given a, a and b where b
    // does not exist, the list becomes just a, and the question is put in the singular. Names are
    // compared exactly, so two spellings of one path both stay. The caller's list stays reduced
    // even when the user refuses.
    std::erase_if(files, [&](const std::string& file) { return !FileExists(file) || !seen.insert(file).second; });
    if (files.empty())
        return true;
    const char* question = files.size() == 1 ? "%s already exists.\r\nDo you want to replace it?"
                                             : "%s already exist.\r\nDo you want to replace them?";
    TMessageBox box{.Text = Format(question, Join(files, ",\r\n")),
                    .Type = TMsgDlgType::Warning,
                    .Buttons = Yes | No,
                    .Default = No,
                    .Caption = std::string(caption)};
    return box.Show() == Yes;
}

bool PreventUnicodeProjectName(std::string_view fileName) {
    constexpr std::string_view Setting = "NoWarnUnicodeProjectName";
    // Only the file name counts; other characters in its directory raise no question.
    if (!ContainsNonANSIChars(ExtractFileName(fileName)) || AppIniFile().ReadBool("Globals", Setting))
        return false;
    TMessageBox box{.Text =
                        "The Windows PE file format does not support import entries with non ANSI names.\r\n"
                        "Dynamic-link libraries and packages with non ANSI names, if linked statically, may fail "
                        "application loading.\r\nContinue anyway?",
                    .Type = TMsgDlgType::Warning,
                    .Buttons = Yes | No,
                    .CheckBoxCaption = "Don't show this dialog again"};
    const bool stop = box.Show() == No;
    // The tick is stored whichever button was pressed, and from then on the function answers false
    // without asking.
    if (box.Checked)
        AppIniFile().WriteBool("Globals", Setting, true);
    return stop;
}

TColor GetPropValueColor(TColor fallback) {
    // The fallback also serves when the setting holds text that is not a colour.
    return TryStringToColor(AppIniFile().ReadString("Globals", "PropValueColor")).value_or(fallback);
}

void ShowProductSplash(QPixmap picture, bool highlightNote, std::string_view note, std::string_view title) {
    constexpr TColor LightGray = 0xDCDCDC;
    // `picture` is the function's own copy, so painting on it leaves the caller's pixmap as it
    // was.
    QPainter painter(&picture);
    QPoint corner(184, 112);
    auto drawLine = [&](std::string_view text, int pointSize, TColor color) {
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        painter.setFont(font);
        painter.setPen(ToQColor(color));
        const QRect line(corner, QSize(picture.width(), painter.fontMetrics().height() + 2));
        painter.drawText(line, Qt::AlignVCenter | Qt::TextDontClip, ToQt(text));
        // Moves the corner down for the next call, so the order of the calls is the order on the
        // picture. With a font height of 20 the title takes 22 pixels and the note starts at 134.
        corner.ry() += line.height();
    };
    drawLine(title, 13, LightGray);
    drawLine(note, 11, highlightNote ? clRed : LightGray);
    // The painter must let go of the pixmap before it is handed on.
    painter.end();
    SplashScreenServices->ShowProductSplash(picture);
}

QPixmap LoadPNGResource(std::string_view name) {
    return DecodeImage(LoadResource(name));
}

QPixmap LoadJPegResource(std::string_view name) {
    return DecodeImage(LoadResource(name));
}

}  // namespace tavrin
