/*
 * Asks for the name, palette page and icon of a component template and checks them when the user
 * accepts. The constructor fetches the palette's base group, whose items Execute lists as pages
 * and in which OKButtonClick looks for a name already taken. The accepted page is kept in the
 * application's ini file, from which Execute offers it the next time. Input is refused by
 * throwing: an Exception carries a message, and EAbort follows a question that the user has
 * already answered.
 */
#include "pellam/packages/designer/CompName.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "base/Errors.h"
#include "base/Text.h"
#include "pellam/packages/templates/TemplateNames.h"
#include "plugin-api/PaletteAPI.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Components.h"
#include "ui/Dialogs.h"
#include "ui/FileTypes.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace pellam {
namespace {

constexpr int ComponentNameHelp = 3176;
// The limit holds for width and height alike: 24x24 is accepted, 25x24 is not. The preview adds 12
// to it and is 36x36.
constexpr int MaxIconSize = 24;
constexpr char PalettePageValue[] = "PalettePage";
constexpr char DefaultPage[] = "Templates";

}  // namespace

TComponentNameDlg::TComponentNameDlg()
    : TDialog("Component Template Information", ComponentNameHelp),
      ComponentName(Named<QLineEdit>("ComponentName")),
      PageList(Named<QComboBox>("PageList")),
      Preview(Label("Preview")) {
    const auto palette = Service<IOTAPaletteServices>();
    FComponentsGroup = palette ? palette->GetBaseGroup() : nullptr;
    // Execute and OKButtonClick use the group without a null check, so no dialog may come into
    // being without it.
    if (!FComponentsGroup)
        throw Exception("Failed to find the TComponent base group.");
    PageList->setEditable(true);
    Preview->setFixedSize(MaxIconSize + 12, MaxIconSize + 12);
    Preview->setAlignment(Qt::AlignCenter);
    Preview->setFrameStyle(QFrame::Panel | QFrame::Raised);
    auto* change = Named<QPushButton>("ChangeButton");
    change->setText("Ch&ange...");
    Connect(change, &QPushButton::clicked, this, [this] { Guarded([this] { ChangeButtonClick(); }); });
    SetBody(Column{Form{{"&Component name:", ComponentName}, {"&Palette page:", PageList}},
                   Row{Label("IconLabel", "Palette Icon:"), Preview, change, Stretch()},
                   Buttons(Ok | Cancel | Help)});
    if (QPushButton* ok = StandardButton(Ok))
        ok->setObjectName("OKButton");
    if (QPushButton* cancel = StandardButton(Cancel))
        cancel->setObjectName("CancelButton");
    if (QPushButton* help = StandardButton(Help))
        help->setObjectName("HelpButton");
    OnAccept([this] { OKButtonClick(); });
}

bool TComponentNameDlg::Execute(const QImage* bitmap) {
    // Without this a second Execute would list the pages twice.
    PageList->clear();
    for (int index = 0; index < FComponentsGroup->GetCount(); ++index)
        PageList->addItem(ToQt(FComponentsGroup->GetItem(index)->GetName()));
    // Without a bitmap the icon set earlier, if there is one, stays.
    if (bitmap)
        SetBitmap(*bitmap);
    const std::string remembered =
        tavrin::HasAppIniFile() ? tavrin::AppIniFile().ReadString(TemplatesSection, PalettePageValue, DefaultPage) : DefaultPage;
    // A remembered page that is no longer in the list gives way to the default one.
    PageList->setCurrentText(ToQt(PageList->findText(ToQt(remembered)) >= 0 ? remembered : DefaultPage));
    ComponentName->setFocus();
    return TDialog::Execute();
}

void TComponentNameDlg::SetBitmap(const QImage& bitmap) {
    // Tested before anything is stored, so a refused bitmap leaves the icon and the preview as
    // they were.
    if (bitmap.width() > MaxIconSize || bitmap.height() > MaxIconSize)
        throw Exception("The selected bitmap is larger than 24x24");
    FBitmap = bitmap;
    // A null or 1x1 image counts as no icon and empties the preview; one of 1x5 is still drawn.
    Preview->setPixmap(FBitmap.isNull() || (FBitmap.width() <= 1 && FBitmap.height() <= 1) ? QPixmap()
                                                                                          : QPixmap::fromImage(FBitmap));
}

void TComponentNameDlg::OKButtonClick() {
    const std::string name = Trim(FromQt(ComponentName->text()));
    if (name.empty())
        throw Exception("The component name cannot be blank");
    // A taken name can be replaced only when its item is itself a template; for another kind of
    // item the name is refused.
    if (const auto existing = FComponentsGroup->FindItemByName(name, true)) {
        if (!Supports<IInternalTemplateItem>(existing))
            throw Exception("A component with this name already exists");
        const TModalResult answer =
            MessageDlg("A Component Template with this name already exists. Would you like to replace it?",
                       TMsgDlgType::Confirmation, Yes | No | Cancel);
        // Cancel gives up the whole dialog, while No only ends this attempt. Both throw, so that
        // nothing below runs.
        if (answer == TModalResult::Cancel) {
            EndModal(TModalResult::Cancel);
            throw EAbort();
        }
        if (answer != TModalResult::Yes)
            throw EAbort();
    }
    tavrin::ValidateIdent(name, false);
    // With a leading T the rest has to stand as an identifier too: for T1Panel the second check is
    // given 1Panel.
    if (name[0] == 'T' || name[0] == 't')
        tavrin::ValidateIdent(std::string_view(name).substr(1), false);
    ComponentName->setText(ToQt(name));

    const std::string page = Trim(FromQt(PageList->currentText()));
    if (page.empty())
        throw Exception("The palette page name cannot be blank");
    if (!TemplateNameFits(FDesignerType, name, page))
        throw Exception(sTemplateNameTooLong);
    PageList->setCurrentText(ToQt(page));
    // Reached only after the checks above, so a refused page is not remembered.
    if (tavrin::HasAppIniFile())
        tavrin::AppIniFile().WriteString(TemplatesSection, PalettePageValue, page);
}

void TComponentNameDlg::ChangeButtonClick() {
    QFileDialog dialog(this, "Open", {}, "Bitmap files (*.bmp);;All files (*)");
    dialog.setObjectName("OpenDialog");
    dialog.setIconProvider(&FileTypes());
    dialog.setDefaultSuffix("bmp");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().front();
    QImage bitmap(file);
    // QImage shows an unreadable file by being null. SetBitmap would take that for no icon and
    // clear the present one.
    if (bitmap.isNull())
        throw Exception("Cannot read the bitmap " + FromQt(file));
    SetBitmap(bitmap);
}

}  // namespace pellam
