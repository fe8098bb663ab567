#include "pellam/packages/creators/FormTemplates.h"

#include <memory>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Streams.h"
#include "pellam/packages/creators/SarvikGalleryItems.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "plugin-api/Personalities.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "plugin-api/DesignIntf.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/repository/templates/SourceTemplate.h"
#include "tavrin/services/AppStrs.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

std::string UnitFile(const std::string& name) {
    return FileExists(name) ? name : name + UnitSourceExt();
}

std::string WithoutTrailingDigits(std::string_view name) {
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back())))
        name.remove_suffix(1);
    return std::string(name);
}

std::string TrailingDigits(std::string_view name) {
    return std::string(name.substr(WithoutTrailingDigits(name).size()));
}

/// Whether no form of the project has that name.
bool IsFreeFormName(const Ref<ICustomProject>& project, std::string_view name) {
    const auto members = Supports<ICustomProjectGroupProject>(project);
    for (int index = 0; members && index < members->GetModuleCount(); ++index)
        if (const auto* entry = dynamic_cast<const TUsesEntry*>(members->GetFileEntry(index));
            entry && SameText(entry->FormName, name))
            return false;
    return true;
}

/// A new unit of the project made from the template's two files, under names of its own: the template's unit name
/// unless the project has it, else that name without its number and the next free one; the form likewise.
void CopyIntoProject(const Ref<ICustomProject>& project, const std::string& source, const std::string& form) {
    const std::string directory = ExtractFilePath(project->GetFileName());
    const std::string ext = ExtractFileExt(source), formExt = ExtractFileExt(form);
    std::string target = directory + ExtractFileName(source);
    // A file that is there already is not to be written over when the copy is saved.
    if (project->FileInProject(target) || !project->GetModuleFileName(ExtractFileStem(target)).empty() ||
        FindDocModule(target) || FileExists(target) ||
        FileExists(ChangeFileExt(target, formExt)))
        target = MakeUniqueModuleName({.Template = directory + WithoutTrailingDigits(ExtractFileStem(source)) + "%d" + ext,
                                       .OtherExts = {formExt}})
                     .FileName;

    // The module is read from a copy, as the template itself may be open. The copy goes with its folder, so it
    // need not reach the disk.
    const TTempDirectory folder;
    const std::string copy = folder / ExtractFileName(source);
    TFileStream(copy, TFileStream::TMode::Create).Write(ReadFile(source));
    TFileStream(ChangeFileExt(copy, formExt), TFileStream::TMode::Create).Write(ReadFile(form));
    TDocModule* module = OpenFile(copy, false, false);
    if (!module)
        return;
    if (const std::string name = module->GetFormName(); !name.empty() && !IsFreeFormName(project, name)) {
        const std::string base = WithoutTrailingDigits(name);
        const std::string digits = TrailingDigits(ExtractFileStem(target));
        int number = !digits.empty() && IsFreeFormName(project, base + digits) ? std::stoi(digits) : 1;
        while (!IsFreeFormName(project, base + std::to_string(number)))
            ++number;
        if (const auto handler = Supports<IGetPascalCodeMgrModHandler>(module))
            if (const auto& root = handler->GetModHandler()->GetRoot())
                root->SetName(base + std::to_string(number));
    }
    MakeNewModule(*module, target, project);
    module->ShowEditor(true);
}

}  // namespace

void TInheritTemplate::Assign(const TGalleryItem& source) {
    if (const auto* other = dynamic_cast<const TInheritTemplate*>(&source)) {
        AncestorList = other->AncestorList;
        FormName = other->FormName;
    }
    TFormTemplate::Assign(source);
}

bool TInheritTemplate::IsItemVisible() const {
    const auto project = MainProjectGroup().GetActiveProject();
    return TFormTemplate::IsItemVisible() && project &&
           (project->GetPersonality() == sSarvikPersonality || project->GetPersonality() == sDotNetPersonality);
}

bool TInheritTemplate::GetEnabled() const {
    return Enabled && MainProjectGroup().GetActiveProject();
}

TTimeStamp TInheritTemplate::GetFileDate() const {
    return FileAge(UnitFile(FileName));
}

TBrowseOptions TInheritTemplate::GetBrowseOptions() const {
    if (MainProjectGroup().GetActiveProject())
        return {TBrowseOption::Copy, TBrowseOption::Inherit, TBrowseOption::Reference};
    return TBrowseOption::Copy;
}

void TInheritTemplate::UpdateAutoList(const TStrings& collected, const TStrings& before, TStrings& after) {
    for (const std::string& name : collected)
        if (!name.empty() && IndexText(name, before) < 0)
            if (const int index = IndexText(name, after); index >= 0)
                after.erase(after.begin() + index);
}

void TInheritTemplate::Selected(TBrowseOption option) {
    // What cannot be done is said at once, not once the designer has loaded.
    if (!CanUse(option))
        return;
    // Its forms open in the designer once that has loaded, its library mapped off the main thread: the item may be
    // gone by then, so a copy of it goes on.
    auto copy = std::make_shared<TInheritTemplate>();
    copy->Assign(*this);
    LoadFormDesignerThen([copy, option] { copy->Use(option); });
}

std::string TInheritTemplate::FormFile(const std::string& source) const {
    const std::string formExt = Designer.empty() || Designer == "Any" ? FormExt : "." + Designer;
    return FileExists(FormName) ? FormName : ChangeFileExt(source, formExt);
}

bool TInheritTemplate::CanUse(TBrowseOption option) const {
    const auto project = MainProjectGroup().GetActiveProject();
    if (!project && (option == TBrowseOption::Copy || option == TBrowseOption::Inherit || !AncestorList.empty())) {
        ShowError("No project loaded");
        return false;
    }
    const std::string source = UnitFile(FileName), form = FormFile(source);
    if (!FileExists(form) || !FileExists(source)) {
        ShowError(Format("Unable to find both a form (%s) and source file (%s).", form, source));
        return false;
    }
    return true;
}

void TInheritTemplate::Use(TBrowseOption option) {
    // The project may have closed, or the files gone, while the designer loaded.
    if (!CanUse(option))
        return;
    const auto project = MainProjectGroup().GetActiveProject();
    const std::string source = UnitFile(FileName), form = FormFile(source);
    if (!project) {
        // The template itself is not to be changed by accident: a save asks for a name of its own.
        if (TDocModule* module = OpenFile(source, false, true)) {
            module->IsUnnamed = true;
            module->IsDiscardable = true;
        }
        return;
    }

    // The ancestors join the project; the forms among them that the program did not create at start-up, it still
    // does not. The template's own unit comes last.
    const auto application = Supports<IApplicationProject>(project);
    const TStrings before = application ? application->GetCreateFormList() : TStrings{};
    TStrings units = SplitList(AncestorList, ',');
    // A copy is a unit of its own; its ancestors are shared.
    if (option != TBrowseOption::Copy)
        units.push_back(source);
    TStrings collected;
    TDocModule* last = nullptr;
    for (const auto& unit : units)
        if (TDocModule* module = OpenFile(UnitFile(unit), false, false)) {
            if (const auto joining = Supports<IBaseModule>(module))
                joining->AddToProject(project);
            collected.push_back(module->GetFormName());
            last = module;
        }
    if (application) {
        TStrings after = application->GetCreateFormList();
        UpdateAutoList(collected, before, after);
        application->SetCreateFormList(after);
    }
    if (option == TBrowseOption::Copy) {
        CopyIntoProject(project, source, form);
        return;
    }
    if (!last)
        return;
    if (option != TBrowseOption::Inherit) {
        last->Show();
        return;
    }
    CreateNewInheritedModule(last->GetFormName(), last->GetFileName());
}

void TInheritTemplate::CreateNewInheritedModule(const std::string& formName, const std::string& unitFile) {
    // Without a class of the personality's for its forms, no form of this personality can inherit.
    const auto make = ProjectFormTemplateClass();
    if (!make)
        return;
    const auto inherited = make();
    inherited->Name = formName;
    inherited->FileName = unitFile;
    inherited->DoSelect(TBrowseOption::Inherit);
}

}  // namespace pellam
