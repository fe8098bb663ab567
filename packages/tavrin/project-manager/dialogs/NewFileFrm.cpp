#include "tavrin/project-manager/dialogs/NewFileFrm.h"

#include "base/Format.h"
#include "controls/VirtualTree.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileNames.h"
#include "ui/Forms.h"
#include "ui/Menus.h"

namespace tavrin {
namespace {

constexpr char Section[] = "TNewFileDlg";
constexpr char Forbidden[] = "\\/:*?\"<>|";

std::string WithoutDot(const std::string& extension) {
    return extension.substr(extension.starts_with('.'));
}

TStrings StoredExtensions() {
    if (AppIniFile().SectionExists(Section))
        return SplitList(AppIniFile().ReadString(Section, "Exts"));
    return SplitList(Concat({"txt;inc;", PersonalityExists("Mardolin.Personality") ? "cpp;c;h;hpp;asm;def;" : "",
                             "pas;idl;rc;xml;xsd;xslt;bat;html;css;config;cfg;log;ini"}));
}

class TNewFileDlg : public TDialog {
public:
    TNewFileDlg();

    std::string Extension() const { return WithoutDot(Trim(Text(FExt))); }
    bool AddToProject() const { return FAddToProject->isEnabled() && FAddToProject->isChecked(); }

private:
    void BuildList();
    void DeleteSelected();
    void Store() const;

    TVirtualTree* FTypes = new TVirtualTree("lvTypes");
    QLineEdit* FExt = Edit("eExt");
    QCheckBox* FAddToProject = CheckBox("cbAddToProject", "A&dd new file to current project",
                                        AppIniFile().ReadBool(Section, "AddToProject", true));
    QPushButton* FDelete = Button("DeleteButton", "&Remove", [this] { DeleteSelected(); });
};

TNewFileDlg::TNewFileDlg() : TDialog("New file") {
    SetBody(Column{"Select e&xtension or type:", Stretch(FTypes), "Or enter &any extension:", FExt, FAddToProject,
                   Buttons(Ok | Cancel, {FDelete})});
    setMinimumSize(300, 300);
    resize(380, 460);
    BuildList();
    FAddToProject->setEnabled(MainProjectGroup().GetActiveProjectObject());
    FDelete->setToolTip("Remove selected extension from list");
    FDelete->setEnabled(false);
    FExt->setFocus();
    OnAccept([this] { Store(); });
}

void TNewFileDlg::BuildList() {
    FTypes->AddColumn("Extension", width() / 3);
    FTypes->AddColumn("Type", width() / 3);
    FTypes->setRootIsDecorated(false);
    FTypes->OnGetText = [](TVirtualNode& node, int column) {
        return column == 0 ? node.As<std::string>() : GetSystemTypeName("a." + node.As<std::string>());
    };
    FTypes->OnGetImage = [](TVirtualNode& node, int column) {
        return column == 0 ? ProjectTreeIcon(GetSystemImageIndex("a." + node.As<std::string>()), -1) : QIcon();
    };
    FTypes->OnSelectionChanged.Add(this, [this] {
        TVirtualNode* node = FTypes->FirstSelected();
        FDelete->setEnabled(node);
        if (node)
            SetText(FExt, node->As<std::string>());
    });
    FTypes->OnDoubleClick.Add(this, [this](const THitInfo& hit) {
        if (!hit.Node)
            return;
        SetText(FExt, hit.Node->As<std::string>());
        EndModal(Ok);
    });

    auto* menu = new TMenu("TypesPopup", {}, this);
    menu->Add((new TActionList(FTypes))
                  ->Add({.Name = "RemoveExtension",
                         .Caption = "&Remove",
                         .Shortcut = "Del",
                         .Execute = [this] { DeleteSelected(); },
                         .Enabled = [this] { return FDelete->isEnabled(); }}));
    SetPopupMenu(FTypes, menu);

    TStrings extensions = StoredExtensions();
    std::ranges::sort(extensions, TLessText());
    for (const auto& extension : extensions)
        FTypes->AddChild(nullptr, WithoutDot(extension));
}

void TNewFileDlg::DeleteSelected() {
    TVirtualNode* node = FTypes->FirstSelected();
    FExt->clear();
    FTypes->SelectOnly(node->NextSibling() ? node->NextSibling() : node->PreviousSibling());
    FTypes->DeleteNode(node);
}

void TNewFileDlg::Store() const {
    const std::string chosen = Extension();
    if (!chosen.empty() && (!IsValidFileName(chosen) || chosen.find_first_of(Forbidden) != std::string::npos))
        throw Exception(Format(
            "\"%s\" is not a valid file extension. Extensions cannot contain any of the following characters:\n%s",
            Text(FExt), Forbidden));

    TStrings extensions;
    for (TVirtualNode* node = FTypes->First(); node; node = node->NextSibling())
        extensions.push_back(node->As<std::string>());
    if (!chosen.empty() && IndexText(chosen, extensions) < 0)
        extensions.insert(extensions.begin(), chosen);

    AppIniFile().EraseSection(Section);
    AppIniFile().WriteBool(Section, "AddToProject", FAddToProject->isChecked());
    if (!extensions.empty())
        AppIniFile().WriteString(Section, "Exts", Join(extensions, ";"));
}

}  // namespace

std::optional<TNewFileChoice> NewFileDialog() {
    TNewFileDlg dialog;
    if (!dialog.Execute())
        return std::nullopt;
    return TNewFileChoice{dialog.Extension(), dialog.AddToProject()};
}

}  // namespace tavrin
