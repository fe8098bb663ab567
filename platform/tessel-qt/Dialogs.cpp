/*
 * Shows the file, color, font, message and input dialogs for C callers. Each entry builds its
 * dialog on the stack, fills it from the arguments, and blocks in exec, whose nested event loop
 * keeps timers and queued calls running meanwhile. Results go back through out parameters or the
 * caller's text function. Cancelling fails with TQ_CANCELLED before any result is written, except
 * in the message box, which reports the bit number of the button pressed, or -1.
 */
#include <algorithm>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "tessel-qt/Registry.h"
#include "tessel-qt/Widgets.h"
#include "ui/QtText.h"

using namespace tesselqt;

namespace {

// Any widget will do as parent, since its top-level window is taken; a zero handle gives a dialog
// without one.
QWidget* ParentOf(tq_handle parent) {
    return parent ? GetWidget(parent)->window() : nullptr;
}

/// "Text files|*.txt;*.text|All files|*" as Qt's name filters: "Text files (*.txt *.text)".
QStringList NameFilters(const QString& filter) {
    const QStringList parts = filter.split('|');
    QStringList filters;
    // Takes the parts in pairs, a name and its masks: four parts give two filters. A last name
    // without masks is dropped, and an empty text, which splits into one part, gives no filters.
    for (qsizetype index = 0; index + 1 < parts.size(); index += 2) {
        QString masks = parts[index + 1];
        masks.replace(';', ' ');
        // In Qt "*.*" matches only names with a dot in them, so it becomes "*". This holds only
        // where it stands alone, not in a list of masks.
        if (masks.trimmed() == "*.*")
            masks = "*";
        // Both texts are put in by one call of arg, so a "%2" within a filter's name is not taken
        // for a place to fill.
        filters << QString("%1 (%2)").arg(parts[index].trimmed(), masks.trimmed());
    }
    return filters;
}

/// The bit numbers of the Pascal set of message buttons, with Qt's buttons.
/// All (bit 7) has no standard button of its own.
constexpr QMessageBox::StandardButton MessageButtons[] = {
    QMessageBox::Yes,   QMessageBox::No,    QMessageBox::Ok,     QMessageBox::Cancel,  QMessageBox::Abort,
    QMessageBox::Retry, QMessageBox::Ignore, QMessageBox::NoButton, QMessageBox::NoToAll, QMessageBox::YesToAll,
    QMessageBox::Help,  QMessageBox::Close};
// The NoButton at this index in the table only holds the place, so that the bits after it keep
// their numbers: NoToAll is 8 and Close is 11. The message box tests for this bit before it reads
// the table.
constexpr int32_t AllButton = 7;

/// Widens a box whose text is short, such as ShowMessage('Hi'), until its title shows: the window manager puts the
/// title between the frame's icon and its buttons, and cuts it where the box is narrower, where a bare "OK" box of a
/// few letters showed no title at all. The box takes its width from its layout's least width as it shows.
void MakeRoomForTitle(QMessageBox& box) {
    // The frame's icon and its three buttons, with the gaps between them, as the usual themes draw them.
    constexpr int FrameControlsWidth = 120;
    // Without a grid layout there is no row to add, and without a title nothing to make room for;
    // the box then keeps its own width.
    auto* grid = dynamic_cast<QGridLayout*>(box.layout());
    if (!grid || box.windowTitle().isEmpty())
        return;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int needed = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + FrameControlsWidth;
    // Half of the screen's width is the most that a title may claim: one of 1000 pixels needs
    // 1120, but gets 960 on a screen 1920 wide.
    const int available = box.screen() ? box.screen()->availableGeometry().width() / 2 : needed;
    // An empty item in a row of its own below the rest, across all columns: it has a least width
    // but no height, so it widens the box without moving its contents sideways. The layout owns it
    // from here.
    grid->addItem(new QSpacerItem(std::min(needed, available), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

}  // namespace

extern "C" {

TQ_API int32_t tq_file_dialog(tq_handle parent, int32_t flags, const char* title, const char* directory,
                              const char* fileName, const char* filter, int32_t* filterIndex, tq_text_fn put,
                              void* context) {
    return Entry([&] {
        if (!put)
            Fail(TQ_BAD_ARGUMENT, "No function receives the names");
        QFileDialog dialog(ParentOf(parent), QtText(title));
        dialog.setObjectName(flags & TQ_FILE_SAVE ? "SaveDialog" : "OpenDialog");
        dialog.setAcceptMode(flags & TQ_FILE_SAVE ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Saving takes any name. For opening, TQ_FILE_MULTI is tested first and asks for existing
        // files whether or not TQ_FILE_MUST_EXIST is set.
        if (flags & TQ_FILE_SAVE)
            dialog.setFileMode(QFileDialog::AnyFile);
        else
            dialog.setFileMode(flags & TQ_FILE_MULTI ? QFileDialog::ExistingFiles
                                                     : flags & TQ_FILE_MUST_EXIST ? QFileDialog::ExistingFile
                                                                                  : QFileDialog::AnyFile);
        // Qt's option is the reverse of the flag: without TQ_FILE_CONFIRM_OVERWRITE, an existing
        // file is taken without a question.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !(flags & TQ_FILE_CONFIRM_OVERWRITE));
        // The folder is set before the name, so that a bare file name is selected within it.
        if (const QString folder = QtText(directory); !folder.isEmpty())
            dialog.setDirectory(folder);
        if (const QString name = QtText(fileName); !name.isEmpty())
            dialog.selectFile(name);
        const QStringList filters = NameFilters(QtText(filter));
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            // Callers count filters from 1, so 2 selects filters[1]. No pointer means the first,
            // and a number out of range leaves the dialog's own choice.
            const int chosen = filterIndex ? *filterIndex : 1;
            if (chosen >= 1 && chosen <= filters.size())
                dialog.selectNameFilter(filters[chosen - 1]);
        }
        if (dialog.exec() != QDialog::Accepted)
            Fail(TQ_CANCELLED, "Cancelled");
        // Back to counting from 1; a filter that is not found gives -1 + 1 = 0.
        if (filterIndex && !filters.isEmpty())
            *filterIndex = int32_t(filters.indexOf(dialog.selectedNameFilter()) + 1);
        // The function is called once for each name, after the filter's number has been written.
        for (const QString& name : dialog.selectedFiles())
            Put(put, context, name);
    });
}

TQ_API int32_t tq_color_dialog(tq_handle parent, uint32_t* color) {
    return Entry([&] {
        CheckOut(color);
        // The caller's color is the one selected at first, so *color must be set beforehand; it
        // stays as it was on a cancel.
        QColorDialog dialog(ToQColor(*color), ParentOf(parent));
        dialog.setObjectName("ColorDialog");
        if (dialog.exec() != QDialog::Accepted)
            Fail(TQ_CANCELLED, "Cancelled");
        *color = FromQColor(dialog.selectedColor());
    });
}

TQ_API int32_t tq_font_dialog(tq_handle parent, const char* name, int32_t* size, int32_t* style, tq_text_fn put,
                              void* context) {
    return Entry([&] {
        CheckOut(size), CheckOut(style);
        // A size of zero or less stands for 10 points. As with the style, the value is read here
        // and replaced once a font is accepted.
        QFont font(QtText(name), *size > 0 ? *size : 10);
        font.setBold(*style & TQ_BOLD), font.setItalic(*style & TQ_ITALIC);
        font.setUnderline(*style & TQ_UNDERLINE), font.setStrikeOut(*style & TQ_STRIKEOUT);
        QFontDialog dialog(font, ParentOf(parent));
        dialog.setObjectName("FontDialog");
        if (dialog.exec() != QDialog::Accepted)
            Fail(TQ_CANCELLED, "Cancelled");
        // The style is built anew from the chosen font, so bits other than these four do not come
        // back.
        const QFont chosen = dialog.selectedFont();
        *size = chosen.pointSize();
        *style = (chosen.bold() ? TQ_BOLD : 0) | (chosen.italic() ? TQ_ITALIC : 0) |
                 (chosen.underline() ? TQ_UNDERLINE : 0) | (chosen.strikeOut() ? TQ_STRIKEOUT : 0);
        Put(put, context, chosen.family());
    });
}

TQ_API int32_t tq_message_box(tq_handle parent, int32_t type, const char* title, const char* text, int32_t buttons,
                              int32_t* pressed) {
    return Entry([&] {
        CheckOut(pressed);
        // The type is an index into this table, from 0 for a warning to 4 for no icon, so the
        // order is part of the interface.
        static constexpr QMessageBox::Icon icons[] = {QMessageBox::Warning, QMessageBox::Critical,
                                                      QMessageBox::Information, QMessageBox::Question,
                                                      QMessageBox::NoIcon};
        if (type < 0 || type >= int32_t(std::size(icons)))
            Fail(TQ_BAD_ARGUMENT, "There is no such kind of message");
        QMessageBox box(icons[type], QtText(title), QtText(text), QMessageBox::NoButton, ParentOf(parent));
        box.setObjectName("MessageBox");
        std::vector<std::pair<QAbstractButton*, int32_t>> shown;
        // Each bit set adds a button: 0x84 has bits 2 and 7, which gives OK and All. Bits beyond
        // the table are ignored.
        for (int32_t bit = 0; bit < int32_t(std::size(MessageButtons)); ++bit)
            if (buttons & (1 << bit)) {
                QAbstractButton* button = bit == AllButton ? box.addButton("&All", QMessageBox::AcceptRole)
                                                           : box.addButton(MessageButtons[bit]);
                // The bit is kept beside its button because All cannot be told by a standard
                // button; the one clicked is found by its pointer.
                shown.emplace_back(button, bit);
            }
        // A box with no known bit set still gets an OK button, reported as 2, the place of Ok in
        // MessageButtons.
        if (shown.empty())
            shown.emplace_back(box.addButton(QMessageBox::Ok), 2);
        // Must come before exec, as the box settles its width when it shows.
        MakeRoomForTitle(box);
        box.exec();
        *pressed = -1;
        // The -1 stands if none of these buttons is the one clicked.
        for (const auto& [button, bit] : shown)
            if (box.clickedButton() == button)
                *pressed = bit;
    });
}

TQ_API int32_t tq_input_box(tq_handle parent, const char* title, const char* prompt, const char* value,
                            tq_text_fn put, void* context) {
    return Entry([&] {
        if (!put)
            Fail(TQ_BAD_ARGUMENT, "No function receives the text");
        QInputDialog dialog(ParentOf(parent));
        dialog.setObjectName("InputBox");
        dialog.setWindowTitle(QtText(title));
        dialog.setLabelText(QtText(prompt));
        dialog.setTextValue(QtText(value));
        if (dialog.exec() != QDialog::Accepted)
            Fail(TQ_CANCELLED, "Cancelled");
        // An empty text that was accepted is still handed over, which tells it from a cancel.
        Put(put, context, dialog.textValue());
    });
}

}
