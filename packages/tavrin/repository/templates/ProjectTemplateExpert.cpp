/*
 * Makes a new, unsaved project from template files. An optional dialog puts its values into a
 * filter, the filter fills in each file on its way to a temporary folder, and the results are
 * opened there and then renamed into the default directory. One filter serves the dialog and the
 * writer, and its properties stay set from file to file, so the order of the writing matters. The
 * folder lives as long as the writer, which is shared so that a delayed opening still finds the
 * files. The repository item adds the module lists, the dialog's name and the icon to what its
 * base class loads.
 */
#include "tavrin/repository/templates/ProjectTemplateExpert.h"

#include <QMetaProperty>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "plugin-api/ExpertFilter.h"
#include "plugin-api/Services.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/OpenHandlers.h"
#include "tavrin/projects/files/ProjectFileUtils.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/groups/ProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/repository/XMLUtils.h"
#include "tavrin/repository/store/NodeManagers.h"
#include "tavrin/repository/templates/SourceTemplate.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileUtils.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

using TProjectNodes = TGalRepositoryProjectNodeManager;

constexpr char ModuleNodeName[] = "Module", FormClassNodeName[] = "FormClass";

/// Writes the filled-in files of one template into a private folder, which goes with it.
class TTemplateWriter {
public:
    TTemplateWriter(std::string baseDirectory, Ref<IExpertFilter> filter)
        : FBase(std::move(baseDirectory)), FFilter(std::move(filter)) {}

    /// Answers the project file.
    std::string WriteProject(const std::string& projectFile, const TStrings& companions) {
        // Only the stem is kept. The template App.orvoproj gives the pattern "App%d.orvoproj" in
        // the default directory, and the result serves the project file and its companions alike.
        const std::string name =
            ExtractModuleName(MakeUniqueFileName(StartupDir + ExtractModuleName(projectFile) + "%d.orvoproj",
                                                 {".sproj", ".spr", ".spk", ".res", ".vmproj"}));
        // Reserved before any module is written, so that TakeName cannot give a module the
        // project's name.
        FTakenNames.insert(name);
        FFilter->SetProperty("ProjectModuleName", name);
        // The text form has 38 characters with its braces; this takes the 36 between them.
        FFilter->SetProperty("ProjectGuid", TGuid::Generate().ToString().substr(1, 36));
        std::string written = Write(projectFile, name, Preamble(TEncoding::Utf8));
        // Set only after the project file is written, so just the companions see the project's
        // name as their unit name.
        FFilter->SetProperty("UnitName", name);
        for (const auto& file : companions)
            Write(file, name);
        return written;
    }

    void WriteModule(const TStrings& files) {
        if (files.empty())
            return;
        // If the template is Unit.pas and Unit1 is taken, the name becomes "Unit2" and the number
        // "2", which gives "Form2" and "DataModule2". The properties must be set before the first
        // Write, as the filter reads them while it transforms.
        const std::string templateName = ExtractModuleName(files.front()), name = TakeName(templateName, files);
        const std::string number = name.substr(templateName.size());
        FFilter->SetProperty("UnitName", name);
        FFilter->SetProperty("FormName", "Form" + number);
        FFilter->SetProperty("DataModuleName", "DataModule" + number);
        // Only the main file is listed for opening. The others lie beside it with the same stem
        // and their own extensions.
        FModuleFiles.push_back(Write(files.front(), name));
        for (const auto& file : files | std::views::drop(1))
            Write(file, name);
    }

    void WriteLooseFile(const std::string& file) {
        // Binary loose files are left out without a message.
        if (!IsBinaryFile(SourceOf(file)))
            WriteModule({file});
    }

    /// The main file of each module.
    const TStrings& ModuleFiles() const { return FModuleFiles; }

private:
    std::string SourceOf(const std::string& file) const { return FindPathIgnoringCase(ExpandFileName(file, FBase)); }

    /// The template's name with the first number that no project, no file and no earlier module has.
    std::string TakeName(const std::string& templateName, const TStrings& files) {
        // There is no upper limit; the loop ends at the first free number.
        for (int number = 1;; ++number) {
            const std::string name = templateName + std::to_string(number);
            // The default directory is searched, not the temporary folder, because the modules are
            // renamed to there after opening. Open documents are searched too, since an unsaved
            // one has no file on disk.
            const auto exists = [&](const std::string& file) {
                const std::string path = StartupDir + name + ExtractFileExt(file);
                return FindDocModule(path) || FileExists(path);
            };
            // The insertion comes last, so a name is reserved only once it has passed the other
            // tests. It fails for a name that was given out before: two modules made from "Unit"
            // become Unit1 and Unit2, though neither is in the default directory yet.
            if (IsUniqueProjectName(GetProjectList(), name + ExtractFileExt(files.front())) &&
                std::ranges::none_of(files, exists) && FTakenNames.insert(name).second)
                return name;
        }
    }

    std::string Write(const std::string& file, const std::string& name, std::string_view preamble = {}) {
        // Binary files are copied byte for byte, without filter or preamble. Text goes through the
        // filter with the properties that are set at this moment.
        const std::string source = SourceOf(file), dest = FFolder / (name + ExtractFileExt(file));
        // Scratch copies, which go with their folder: they need not reach the disk.
        TFileStream(dest, TFileStream::TMode::Create)
            .Write(IsBinaryFile(source) ? ReadFile(source)
                                        : Concat({preamble, DecodeText(FFilter->Transform(source))}));
        return dest;
    }

    std::string FBase;
    Ref<IExpertFilter> FFilter;
    TTempDirectory FFolder;
    // Holds the project's name and those of the modules written so far.
    TTextSet FTakenNames;
    TStrings FModuleFiles;
};

/// Leaves out those that cannot be opened.
TDocModules OpenModules(const TStrings& files) {
    TDocModules modules;
    for (const auto& file : files) {
        try {
            // A file that is already open is used as it is, not opened a second time.
            TDocModule* open = FindDocModule(file);
            modules.push_back(open ? open : NewModule<TSourceModule>(file, "", true));
        } catch (const Exception&) {
            // The loop goes on after a failure, so the result can be shorter than the list of
            // files.
            ShowMessage(
                Format("Unable to create file \"%s\". It has been removed from the project.", ExtractFileName(file)));
        }
    }
    return modules;
}

/// A group that was made for a project is named in that project's directory.
void MoveGroupOutOf(const std::string& directory) {
    TDocModule* group = MainProjectGroup().GetProjectGroup();
    // A group that lies elsewhere existed before and keeps its name. One in the temporary
    // directory must leave it, as that folder is deleted with the writer.
    if (!group || !IsInDirectory(group->GetFileName(), directory))
        return;
    group->DoRename(NewProjectGroupName());
    group->IsUnnamed = true;
}

/// Turns the written files into an unsaved project in the default directory.
void OpenAsNewProject(const std::string& projectFile, const TStrings& moduleFiles) {
    TDocModule* project = CallDefaultOpenProc(projectFile, moduleFiles.empty());
    const auto customProject = Supports<ICustomProject>(project);
    // Checked before the modules are opened, so a failure here leaves none of them behind.
    if (!customProject)
        throw EProjectLoadException("Unable to create project");
    const TDocModules modules = OpenModules(moduleFiles);

    // Keeps the file name and replaces the folder: Unit2.pas in the temporary folder becomes
    // Unit2.pas in the default directory, a path that TakeName found free.
    const auto finalName = [](TDocModule* module) { return StartupDir + ExtractFileName(module->GetFileName()); };
    MoveGroupOutOf(ExtractFileDir(projectFile));
    project->DoRename(finalName(project));
    for (TDocModule* module : modules)
        MakeNewModule(*module, finalName(module), customProject);
    project->IsUnnamed = project->IsDiscardable = true;
    // This is the first module that could be opened, not necessarily the first of the template.
    if (!modules.empty())
        modules.front()->Show();
}

/// The written files open as a new project; should it start a new group while a save of the open one is on its way,
/// once that group has closed, from the answers given and the copies written before: the copies stay until then.
void OpenWritten(const std::shared_ptr<const TTemplateWriter>& writer, const std::string& projectFile,
                 TProjectCreateMode mode) {
    // The lambda copies its three values, so the shared writer, and with it the temporary folder,
    // lives as long as the command may still run.
    const TOpenOnceClosed command([=] { OpenWritten(writer, projectFile, mode); });
    // Set on each run, as the mode may have changed by the time a delayed one starts.
    MainProjectGroup().SetProjectCreateMode(mode);
    OpenAsNewProject(projectFile, writer->ModuleFiles());
}

void CollectProperties(const QObject& component, IExpertFilter& filter) {
    const QMetaObject& type = *component.metaObject();
    // A line edit named NameEdit that contains "App" gives the property "NameEdit.text" with the
    // value "App". Properties that do not convert to a string are passed over.
    if (const std::string name = FromQt(component.objectName()); !name.empty())
        for (int index = 0; index < type.propertyCount(); ++index)
            if (const QVariant value = type.property(index).read(&component); value.canConvert<QString>())
                filter.SetProperty(name + "." + type.property(index).name(), FromQt(value.toString()));
    // Children are visited even when their parent has no name, so controls inside unnamed
    // containers count too.
    for (const QObject* child : component.children())
        CollectProperties(*child, filter);
}

void AddFiles(const Ref<IXMLNode>& node, const TStrings& files) {
    for (const auto& file : files)
        node->AddTextChild(TProjectNodes::FileNodeName, file);
}

}  // namespace

namespace {

TEventsSlot<ITemplateWizardForms> WizardFormsSlot;

}  // namespace

void InitTemplateWizardForms() {
    // A repeated call adds nothing.
    if (!WizardFormsSlot.Added())
        WizardFormsSlot.Add();
}

void DoneTemplateWizardForms() {
    WizardFormsSlot.Remove();
}

// TProjectTemplateExpert

void TProjectTemplateExpert::Assign(const TGalleryItem& source) {
    // The cast throws for a source of another kind, where the base class would accept it. As it
    // comes first, this item is then still unchanged.
    TProjectTemplateExpertInfo::operator=(dynamic_cast<const TProjectTemplateExpert&>(source));
    TProjectTemplate::Assign(source);
}

TTimeStamp TProjectTemplateExpert::GetFileDate() const {
    return FileAge(ExpandFileName(ProjectName, BaseDirectory));
}

void TProjectTemplateExpert::Selected(TBrowseOption option) {
    // A build is stopped first, and the programs being debugged are ended, if the user agrees to either: the wizard
    // goes on at once when neither runs, and otherwise once they have ended, from a copy of this item, which the
    // gallery may have reloaded by then.
    static const bool waiter = false;
    // Tells whether the callback ran during the call below. The callback holds it by reference,
    // which is sound only while this function is running.
    bool now = false;
    // Shared, because the callback may outlive this call. Once it is false, a late callback no
    // longer touches the local flag, and starts again from the copy.
    const auto asking = std::make_shared<bool>(true);
    auto copy = std::make_shared<TProjectTemplateExpert>();
    copy->Assign(*this);
    ChangeProjectsThen(
        [&now, asking, copy, option, mode = MainProjectGroup().GetProjectCreateMode()] {
            if (*asking) {
                now = true;
                return;
            }
            // The mode was captured when the user made the choice, and is put back because it may
            // have changed during the wait.
            MainProjectGroup().SetProjectCreateMode(mode);
            copy->Selected(option);
        },
        &waiter);
    *asking = false;
    // Either the callback comes later or the user refused. Nothing has been written yet in both
    // cases.
    if (!now)
        return;
    const auto filter = CreateExpertFilter();
    // The dialog may change this list, so it works on a copy and the template keeps its own.
    std::set<std::string> looseFiles = FileList;
    if (!ShowUI(*filter, looseFiles))
        return;
    auto writer = std::make_shared<TTemplateWriter>(BaseDirectory, filter);
    // The project goes first: this reserves its name and sets ProjectModuleName, which the files
    // of the modules can then use.
    const std::string projectFile = writer->WriteProject(ProjectName, ProjectModuleFiles);
    for (const auto& files : Modules)
        writer->WriteModule(files);
    for (const auto& file : looseFiles)
        writer->WriteLooseFile(file);
    OpenWritten(writer, projectFile, MainProjectGroup().GetProjectCreateMode());
}

bool TProjectTemplateExpert::ShowUI(IExpertFilter& filter, std::set<std::string>& looseFiles) const {
    const auto forms = Service<ITemplateWizardForms>();
    // With an empty or unregistered class name the project is made without any dialog.
    const auto createForm = forms ? forms->Forms.Find(FormClassName) : nullptr;
    if (!createForm)
        return true;
    const auto form = createForm();
    if (!form->Execute())
        return false;
    // The form's own properties come after those of its controls, and only once the user has
    // accepted.
    CollectProperties(*form, filter);
    form->GetFilterProperties(filter);
    form->GetProjectFiles(looseFiles);
    return true;
}

// TProjectTemplateRepositoryItem

std::unique_ptr<TProjectTemplate> TProjectTemplateRepositoryItem::CreateProjectTemplate() const {
    // Expert() casts FLoadedItem without a check, and relies on this type being created here.
    return std::make_unique<TProjectTemplateExpert>();
}

void TProjectTemplateRepositoryItem::LoadProjectTemplate(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    TProjectRepositoryItem::LoadProjectTemplate(lib, node);
    const auto stored = lib.GetNodeManagers().CreateProjectNodeManager(node);
    TProjectTemplateExpert& expert = Expert();
    // Without a FilesPath, the names count from the directory that the library gives for ".".
    expert.BaseDirectory = lib.ResolvePath(expert.FilesPath.empty() ? "." : expert.FilesPath);
    const auto projectNode = node->FindChild(stored.GetProjectNameNodeName());
    expert.ProjectModuleFiles = ChildTexts(projectNode, TProjectNodes::FileNodeName);
    // Text beside child elements does not count as a plain value.
    if (expert.ProjectName.empty() && projectNode)
        expert.ProjectName = Trim(projectNode->Text());
    // The base class has read the plain file elements beside these as loose files. One file
    // element a.txt and one module with Unit.pas and Unit.dfm give a FileList of a.txt and a
    // single module of two files.
    for (const auto& module : GetElementsByTagName(node->FindChild(TProjectNodes::FilesNodeName), ModuleNodeName))
        expert.Modules.push_back(ChildTexts(module, TProjectNodes::FileNodeName));
    expert.FormClassName = Trim(node->ChildText(FormClassNodeName));

    // An icon whose file is missing is ignored, and the one set before stays.
    if (const auto icon = node->FindChild("Icon"))
        if (std::string file = ExpandFileName(icon->Attribute("Value"), expert.BaseDirectory); FileExists(file)) {
            expert.Icon.FileName = std::move(file);
            LoadIcon();
        }
}

void TProjectTemplateRepositoryItem::SaveProjectTemplate(IGalTemplateLib& lib, const Ref<IXMLNode>& node) {
    TProjectRepositoryItem::SaveProjectTemplate(lib, node);
    const auto stored = lib.GetNodeManagers().CreateProjectNodeManager(node);
    // The companions go into the element that already carries the project's name, so it is looked
    // up before one is added.
    AddFiles(node->FindOrAddChild(stored.GetProjectNameNodeName()), Expert().ProjectModuleFiles);
    // The base class makes the files element only for a FileList that is not empty, so it may have
    // to be added here. Each module gets an element of its own, which keeps its files together.
    for (const auto& files : Expert().Modules)
        AddFiles(node->FindOrAddChild(TProjectNodes::FilesNodeName)->AddChild(ModuleNodeName), files);
    if (!Expert().FormClassName.empty())
        node->AddTextChild(FormClassNodeName, Expert().FormClassName);
}

}  // namespace tavrin
