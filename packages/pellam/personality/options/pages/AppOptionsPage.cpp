/*
 * Edits the application's title, help file, icon, runtime themes, target extension and library
 * names. Load fills the controls from the manager's ApplicationOptions and the project, and
 * enables those that the project can use. Changes stay in the controls, and the icon's in FIcon,
 * until Store writes them back. Themes are not an option but a manifest in the project's resource
 * file, so they take a path of their own through StoreThemes.
 */
#include <QBuffer>
#include <QImageReader>

#include "base/Files.h"
#include "base/Format.h"
#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/personality/options/pages/FormLists.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/resources/ResUtils.h"
#include "tavrin/services/ui/Verify.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr QSize IconSize{32, 32};

using K = TControlKind;
constexpr TDescribedControl ApplicationOwnControls[] = {
    {K::Group, "gbApplicationSettings", "Application settings"},
    {K::Label, "", "&Title:", "gbApplicationSettings", "AppTitle"},
    {K::Label, "", "Help &file:", "gbApplicationSettings", "AppHelpFile"},
    {K::Button, "bpBrowseHelp", "&Browse...", "gbApplicationSettings"},
    {K::Label, "", "&Icon:", "gbApplicationSettings", "LoadIconBtn"},  // The icon is chosen with the button.
    {K::Button, "LoadIconBtn", "&Load Icon...", "gbApplicationSettings"},
    {K::CheckBox, "cbEnableTheme", "Enable &runtime themes", "gbApplicationSettings"},
    {K::Group, "gbOutputSettings", "Output settings"},
    {K::Label, "", "Target file &extension:", "gbOutputSettings", "AppFileExt"},
    {K::Label, "", "LIB &suffix:", "gbSharedObject", "ecSOSuffix"},
};
// FLibraryName is built from this page's description as well, so the controls it shares with other
// pages are joined in.
constexpr auto ApplicationControls = JoinControls(ApplicationOwnControls, LibraryNameControls);
constexpr TPageDescription ApplicationPage{"TApplicationOptionsPage", "Application", {}, 1770, ApplicationControls};

class TApplicationOptionsPage : public TProjectPage {
public:
    TApplicationOptionsPage() : TProjectPage(ApplicationPage) {
        const TPageDescription& d = ApplicationPage;
        FPreview->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        FPreview->setAlignment(Qt::AlignCenter);
        // Half as large again as the icon: 32 by 32 pixels in a frame of 48 by 48.
        FPreview->setFixedSize(IconSize * 1.5);
        QLabel* icon = FieldLabel(d, "LoadIconBtn");
        FSettings = Group(d, "gbApplicationSettings",
                          Form{{FieldLabel(d, "AppTitle"), FTitle},
                               {FieldLabel(d, "AppHelpFile"), Row{FHelpFile, FBrowseHelp}},
                               {icon, Row{FPreview, FLoadIcon, Stretch()}},
                               {FThemes}});
        // The row starts with the picture, which takes no focus: the letter leads to the button beside it.
        icon->setBuddy(FLoadIcon);
        SetBody(Column{FSettings, Group(d, "gbOutputSettings", Form{{FieldLabel(d, "AppFileExt"), FExtension}}),
                       FLibraryName, Stretch()});
    }

private:
    void Load(TProjOptsManager& manager, const TProjectOptionsMessage& message) override {
        const TApplicationOptions& options = manager.ApplicationOptions;
        // The extension and library names lie outside the settings group and matter to projects
        // other than programs, so they are loaded before the early return below.
        SetText(FExtension, options.TargetExtension);
        FLibraryName->Load(Supports<IDynamicLibraryProjectOptions>(message.Options));
        SetText(FTitle, options.Title);
        SetText(FHelpFile, options.HelpFile);
        ShowIcon(options.Icon());

        const auto project = manager.Project();
        // In Qt a control inside a disabled group reports itself disabled. The group must
        // therefore be set first, and for anything but a program Store finds FThemes disabled and
        // leaves the manifest alone.
        FSettings->setEnabled(project && project->GetModuleTarget() == TModuleTarget::Program);
        if (!FSettings->isEnabled())
            return;
        // Title and help file need a project with designed forms; the icon and themes below depend
        // on the resource file instead.
        for (QWidget* control : std::initializer_list<QWidget*>{FTitle, FHelpFile, FBrowseHelp})
            control->setEnabled(HasDesignedForms(*project));
        const auto resource = Supports<IProjectResource>(project);
        FLoadIcon->setEnabled(resource && resource->GetHasResourceRef());
        const auto manifest = Supports<IManifest>(project);
        const auto file = manager.ResourceFile();
        // Everything that StoreThemes later dereferences is tested here. The next line relies on
        // it too: manifest and file are used only if the check box is enabled.
        FThemes->setEnabled(FLoadIcon->isEnabled() && manifest && file);
        FThemes->setChecked(FThemes->isEnabled() && manifest->FindManifestInfo(*file));
    }

    void Store(TProjOptsManager& manager, const TProjectOptionsMessage& message) override {
        TApplicationOptions& options = manager.ApplicationOptions;
        // Written even when the group is disabled. The controls then still hold what Load put
        // there, so the values go back as they came.
        options.Title = Text(FTitle);
        options.HelpFile = Text(FHelpFile);
        options.TargetExtension = Text(FExtension);
        options.SetIcon(FIcon);
        FLibraryName->Store(Supports<IDynamicLibraryProjectOptions>(message.Options));
        // An enabled box means that Load found both the manifest interface and the resource file.
        if (FThemes->isEnabled())
            StoreThemes(*As<IManifest>(manager.Project()), *manager.ResourceFile());
    }

    void StoreThemes(IManifest& manifest, TResFile& file) const {
        // Without a difference the resource file is not touched, so a manifest already there is
        // not added again.
        if (FThemes->isChecked() == manifest.FindManifestInfo(file))
            return;
        if (FThemes->isChecked())
            manifest.AddManifest(file);
        else
            manifest.RemoveManifest(file);
    }

    // The library names are checked only once the extension has passed.
    bool Validate() override { return VerifyAppPart(FExtension) && FLibraryName->Validate(); }

    void ShowIcon(std::string icon) {
        // The whole file's bytes are kept for Store, since the preview shows a single size and
        // could not give them back.
        FIcon = std::move(icon);
        QBuffer buffer;
        buffer.setData(QByteArray::fromStdString(FIcon));
        QIcon sizes;
        QImageReader reader(&buffer, "ico");
        // Collects every size in the file, from which QIcon picks the nearest: with 16, 32 and 48
        // pixels on offer, the 32 is shown. Empty or unreadable data adds no size, and the preview
        // is cleared.
        for (int index = 0; index < reader.imageCount() && reader.jumpToImage(index); ++index)
            sizes.addPixmap(QPixmap::fromImage(reader.read()));
        FPreview->setPixmap(sizes.pixmap(IconSize));
    }

    void BrowseIcon() {
        const auto fileName = TFileDialog{.Title = "Application Icon",
                                          .Filter = "Icon file (*.ico)|*.ico|Any file (*.*)|*.*",
                                          .DefaultExt = "ico"}
                                  .Open();
        if (!fileName)
            return;
        // The file is tried in a throwaway resource file before ShowIcon is called, so one that
        // cannot be read or is no icon leaves FIcon and the preview as they were.
        try {
            std::string icon = ReadFile(*fileName);
            TResFile().AddIco(1, icon);  // Throws unless it is an icon.
            ShowIcon(std::move(icon));
        } catch (const Exception& error) {
            ShowError(Format("Unable to set Icon: %s", error.what()));
        }
    }

    void BrowseHelp() {
        TFileDialog dialog{.Title = "Application Help File",
                           .Filter = "Help file (*.hlp)|*.hlp|Any file (*.*)|*.*",
                           .DefaultExt = "hlp"};
        // A cancelled dialog leaves the text alone.
        if (const auto fileName = dialog.Open())
            SetText(FHelpFile, *fileName);
    }

    // Assigned in the constructor's body, because it takes in controls that the initialisers below
    // must have made first.
    QGroupBox* FSettings;
    QLineEdit* FTitle = Edit("AppTitle");
    QLineEdit* FHelpFile = Edit("AppHelpFile");
    QPushButton* FBrowseHelp = Button(ApplicationPage, "bpBrowseHelp", [this] { BrowseHelp(); });
    QLabel* FPreview = Label("IconImage");
    QPushButton* FLoadIcon = Button(ApplicationPage, "LoadIconBtn", [this] { BrowseIcon(); });
    QCheckBox* FThemes = CheckBox(ApplicationPage, "cbEnableTheme");
    QLineEdit* FExtension = Edit("AppFileExt");
    TLibraryNameGroup* FLibraryName = new TLibraryNameGroup(ApplicationPage);
    // The icon in .ico form, as last loaded or chosen.
    std::string FIcon;
};

}  // namespace

TPropertySheet* NewApplicationOptionsPage() {
    return new TApplicationOptionsPage;
}

void RegisterApplicationOptionsPage() {
    // The description and the factory are registered for the same class name, the one that
    // PageClassName gives for TProjPage::Application.
    RegisterPageDescription(ApplicationPage);
    RegisterPropertySheetClass(ApplicationPage.ClassName, NewApplicationOptionsPage);
}

}  // namespace pellam
