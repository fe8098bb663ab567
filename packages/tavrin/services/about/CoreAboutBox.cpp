/*
 * Builds the about dialog from the service's entries and ties it to the IDE. InitAboutBox creates
 * and offers the service, and once the main form exists the Help command is installed, which opens
 * a new dialog on each execution. The dialog copies the entries it needs, then reacts to two
 * inputs: a selection in the product list changes the picture and description, and typed letters
 * collect in FTyped until a word starts the credits or opens a picture.
 */
#include "tavrin/services/about/CoreAboutBox.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStackedWidget>
#include <QToolButton>

#include "base/Format.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/about/ListScrl.h"
#include "tavrin/services/about/LoadedModules.h"
#include "tavrin/services/about/ProductArt.h"
#include "tavrin/services/about/SystemInfo.h"
#include "tavrin/services/utils/IDEInfo.h"
#include "tavrin/services/utils/ShellUtils.h"
#include "ui/Images.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr int ProductImageSize = 48;
constexpr char LegalNotice[] =
    "This program is protected by copyright law. The libraries that it uses, which Version Info lists, are under "
    "licences of their own.";

/// The entries that plug-ins and personalities add, from InitAboutBox to DoneAboutBox.
Ref<TAboutBoxService> AboutBox;

// Shows a single picture without a frame or buttons; a mouse press closes it.
class TTeamPictureForm : public TDialog {
public:
    explicit TTeamPictureForm(const QPixmap& picture) : TDialog(CoreProductTitle) {
        setWindowFlag(Qt::FramelessWindowHint);
        auto* image = Label("Image");
        image->setPixmap(picture);
        SetBody(Column{image}, TMargins::None);
    }

protected:
    void mousePressEvent(QMouseEvent*) override { EndModal(Ok); }
};

QListWidget* ShortList(std::string_view name, const TStrings& items, int rows) {
    QListWidget* list = ListBox(name, items);
    // Room for the given rows plus the frame: with a font 16 pixels high, a frame of 1 and 4 rows,
    // 4 * 18 + 2 + 4 = 78 pixels.
    list->setFixedHeight(rows * (list->fontMetrics().height() + 2) + 2 * list->frameWidth() + 4);
    return list;
}

// The values of the section are shown and their names dropped. The placeholder keeps the list from
// being empty.
TStrings InstalledUpdates() {
    TStrings updates;
    for (const auto& [name, value] : AppIniFile().ReadSectionValues("InstalledUpdates"))
        updates.push_back(value);
    return updates.empty() ? TStrings{"<No Updates Installed>"} : updates;
}

/// An installation names its site in the settings.
QLabel* WebLink() {
    const std::string address = AppIniFile().ReadString("Globals", "ProductURL");
    // The href is a mere placeholder: the handler ignores it and opens the captured address. The
    // visible text is escaped, so that an "&" or "<" in the address is not read as markup.
    auto* link = Named<QLabel>("LinkLabel", QString("<a href=\"site\">%1</a>").arg(ToQt(address).toHtmlEscaped()));
    Connect(link, &QLabel::linkActivated, link, [address] { ShowWebPage(address); });
    if (address.empty())
        link->hide();
    return link;
}

QLabel* ConfidentialLabel() {
    QLabel* label = Label("Confidential", "Confidential pre-release version");
    label->setStyleSheet("color: red");
    if (!PreReleaseBuild)
        label->hide();
    return label;
}

void InstallAboutCommand() {
    TAction* command = QuorvelIDE->GetActionList()->Add(
        {.Name = "HelpAboutCommand", .Caption = "&About", .Category = "Help", .Icon = ProductIconName, .Execute = [] {
             // The command can outlive the service, which DoneAboutBox sets to null; it then does
             // nothing.
             if (AboutBox)
                 TAboutBox(*AboutBox).ShowModal();
         }});
    // The caption waits for the first update, so that entries added after the command was
    // installed still count. The handler then removes itself, and later entries leave the caption
    // alone. Escaping keeps an "&" in a product's title from becoming a hotkey.
    command->OnUpdate.Add(command, [command] {
        if (AboutBox)
            command->SetCaption("&" + EscapeHotkeys(AboutBox->Caption()));
        command->OnUpdate.Remove(command);
    });
    if (auto* button = FindComponent<QToolButton>(QuorvelIDE->GetMainForm(), "PersonalityToolbutton"))
        button->setDefaultAction(command);
    if (TMenu* menu = FindMenu(QuorvelIDE->GetMainMenu(), "HelpMenu")) {
        menu->AddSeparator("HelpAboutSeparator");
        menu->Add(command, "HelpAboutItem");
    }
}

TOTAExtensionSlot ExtensionSlot;

}  // namespace

TAboutBox::TAboutBox(const TAboutBoxService& service) : TDialog(service.Caption()) {
    // This is a copy, as are the listed entries, so the dialog does not depend on the service's
    // vector once it is built.
    if (const TPluginInfo* single = service.SingleProduct())
        FSingleProduct = *single;
    TStrings titles;
    for (const TPluginInfo& entry : service.Entries()) {
        // A sole product is shown by the banner, the heading and the initial description instead.
        // With no product, or with two or more, every entry is listed. Both vectors grow together,
        // so row n of the list is FListed[n].
        if (!FSingleProduct || !entry.Product) {
            FListed.push_back(entry);
            titles.push_back(entry.Title);
        }
    }

    FProducts = ShortList("InstalledProducts", titles, 4);
    // With no row selected, the description starts with the product itself.
    FProducts->setCurrentRow(-1);
    FProductImage = Label("ProductImage");
    FProductImage->setAlignment(Qt::AlignTop);
    FProductImage->setFixedWidth(ProductImageSize);
    FProductInformation = Memo("ProductInformation");
    FProductInformation->setReadOnly(true);
    FProductInformation->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    FProductInformation->setMinimumWidth(fontMetrics().averageCharWidth() * 60);
    FProductInformation->setFixedHeight(fontMetrics().height() * 6);

    SetBody(
        Column{Row{MakeBanner(),
                   Stretch(Column{
                       MakeHeading(), ConfidentialLabel(), WebLink(), "Installed &Products:", FProducts,
                       "Product &Information:", Row{FProductImage, FProductInformation}, "Installed Updates:",
                       ShortList("InstalledUpdatesList", InstalledUpdates(), 2), Label("OS", OperatingSystemText()),
                       Row{"Memory Available to Linux:", Label("Memory", MemoryText(PhysicalMemory())), Stretch()}})},
               HorizontalLine(),
               Buttons(Ok, {Button("VersionInfoButton", "&Version Info...", [] { TLoaded().ShowModal(); })})});
    // The window takes the size its contents ask for, and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Connect(FProducts, &QListWidget::itemSelectionChanged, this, [this] { UpdateProductInformation(); });
    UpdateProductInformation();
    StandardButton(Ok)->setFocus();
    // Key presses go to the focused child, not to the dialog, so each child is watched. This has
    // to follow SetBody, since findChildren sees only controls that already exist.
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(this);
}

/// The product's name and copyright, in whose place the credits roll.
QWidget* TAboutBox::MakeHeading() {
    QLabel* text =
        Note("CopyRightMemo", FSingleProduct ? FSingleProduct->Product->Copyright
                                             : Format("%s Version %s\n%s", CoreProductDescription,
                                                      IDEVersionValue("FileVersion"), CopyrightNotice));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setAlignment(Qt::AlignTop);
    FScroller = Named<TListScroller>("Scroller");
    // At the scroller's default 25 ms a tick, the first line stands still for half a second.
    FScroller->InitialPause = 20;
    FScroller->Completed.Add(this, [this] { FHeading->setCurrentIndex(0); });
    FScroller->DoubleClicked.Add(this, [this] {
        if (!FAllowPicture)
            return;
        // The roll halts while the picture is open. Reactivating repeats the initial pause but
        // keeps the scroll position.
        FScroller->SetActive(false);
        TTeamPictureForm(DefaultSplashPicture()).ShowModal();
        FScroller->SetActive(true);
    });

    FHeading = new QStackedWidget;
    FHeading->setMinimumHeight(fontMetrics().height() * 3);
    // The text goes in first and is therefore page 0, to which Completed returns.
    FHeading->addWidget(text);
    FHeading->addWidget(FScroller);
    return FHeading;
}

QWidget* TAboutBox::MakeBanner() const {
    // A sole product without a banner of its own gets the default one.
    const bool own = !FSingleProduct || FSingleProduct->Product->Banner.isNull();
    QLabel* banner = Label("BannerImage");
    banner->setPixmap(own ? DefaultBannerPicture() : FSingleProduct->Product->Banner);
    // The height is ignored so that a tall banner does not stretch the dialog; the layout decides
    // it. The default banner is then cut off at the bottom, whereas a product's is scaled to fit.
    banner->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    banner->setFixedWidth(140);
    banner->setAlignment(Qt::AlignTop);
    banner->setScaledContents(!own);
    return banner;
}

void TAboutBox::UpdateProductInformation() {
    // A selected row comes first, then the sole product, and failing both the IDE's own icon,
    // description and legal notice.
    const TPluginInfo* entry = FSingleProduct ? &*FSingleProduct : nullptr;
    if (const auto selected = FProducts->selectedItems(); !selected.empty())
        entry = &FListed[FProducts->row(selected.front())];
    FProductImage->setPixmap((entry ? QIcon(entry->Image) : ThemeIcon(ProductIconName)).pixmap(ProductImageSize));
    SetText(FProductInformation, entry ? entry->Description : Concat({CoreProductDescription, "\n", LegalNotice}));
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    // A press that the focused control ignores travels on to its parents, which may be watched
    // too. Comparing with the focus widget counts each letter once. The key keeps its usual
    // effect.
    if (event->type() == QEvent::KeyPress && watched == focusWidget())
        KeyTyped(static_cast<QKeyEvent*>(event)->text());
    return TDialog::eventFilter(watched, event);
}

void TAboutBox::KeyTyped(const QString& text) {
    // Only the end of the text has to match, in either case: "steam" becomes "STEAM" and starts
    // the credits. The text is kept until a word matches, then cleared.
    FTyped += FromQt(text.toUpper());
    if (FTyped.ends_with("TEAM"))
        ShowCredits({"Lintera was made by the people of", "the editor,", "the project system,", "the debugger",
                     "and the designer."},
                    true);
    else if (FTyped.ends_with("THANKS"))
        ShowCredits({"With thanks to the makers of", "Qt", "expat", "pugixml", "PCRE2", "utf8proc", "Breeze"}, false);
    else if (FTyped.ends_with("LOGO"))
        TTeamPictureForm(ThemeIcon(ProductIconName).pixmap(256)).ShowModal();
    else
        return;
    FTyped.clear();
}

void TAboutBox::ShowCredits(TStrings lines, bool allowPicture) {
    // The double-click handler reads this later, so the picture opens from the TEAM credits but
    // not from THANKS.
    FAllowPicture = allowPicture;
    FScroller->SetItems(std::move(lines));
    FHeading->setCurrentWidget(FScroller);
    FScroller->SetActive(true);
}

void InitAboutBox() {
    AboutBox = New<TAboutBoxService>();
    ExtensionSlot.Add(AboutBox);
    // The command needs the main form's action list and menu, so its installation waits for that
    // event.
    MainFormCreated().Add(InstallAboutCommand);
}

void DoneAboutBox() {
    // The service is withdrawn before the reference held here is dropped.
    ExtensionSlot.Remove();
    AboutBox = nullptr;
}

}  // namespace tavrin
