/*
 * Carries a unit's header, in-memory sources and form file through a rename. Begin changes the
 * header and sources and keeps their old names, which Cancel uses to put them back and Finish
 * drops. Finish only gives the form its new file name; the file on disk moves when MoveFormFile
 * runs afterwards, using the old form name that Finish kept.
 */
#include "pellam/packages/modules/UnitRename.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "tavrin/projects/code/CodeText.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/FileUtils.h"
#include "tavrin/services/modules/MemoryFiles.h"

namespace pellam {

void TUnitRename::Begin(std::string_view newFileName) {
    TSourceModule& module = *FHost.Module;
    // Checked first, so a refused rename has told no other handler and changed nothing.
    if (!FHost.SwapSources.empty() && !SameFileName(newFileName, module.GetFileName()))
        throw EModuleError(Format("Module '%0:s' cannot be renamed because form '%1:s' is viewed as text.",
                                  FHost.ModuleName(), FHost.TextFormName));
    if (const auto other = Supports<IOverrideInternalModuleInfo>(&module))
        other->PreRename(newFileName);
    if (const std::string oldName = FHost.ModuleName(); !oldName.empty()) {
        if (const auto designer = Supports<IInternalModuleDesigner>(&module))
            designer->BeginRename();
        std::string newName = ExtractModuleName(newFileName);
        // The name is corrected in place, so the comparison and validation below see the corrected
        // one.
        if (const auto corrector = Supports<ICorrectModuleName>(&module))
            corrector->CorrectModuleName(newName);
        if (const auto& updater = FHost.Updater; !SameFileName(newName, oldName) && updater) {
            if (const auto validator = Supports<IModuleNameValidator>(updater))
                validator->ValidateFileIdent(newName);
            else
                updater->ValidateIdent(newName);
            // A source with an error can still be saved; its header is then the user's to change.
            if (updater->SourceIsValid()) {
                updater->SetModuleName(newName);
                // Set only once the header has changed; while it is empty, Cancel leaves the
                // header alone.
                FOldModuleName = oldName;
            }
        }
    }
    if (!FHost.SwapSources.empty()) {
        FOldBaseName = ChangeCompoundFileExt(module.GetFileName(), "");
        RenameSourceModules(FOldBaseName, ChangeCompoundFileExt(newFileName, ""));
    }
}

void TUnitRename::RenameSourceModules(std::string_view oldBase, std::string_view newBase) {
    for (Ref<IFileAge>& file : FHost.SwapSources) {
        // Null entries and files with another base name keep their place in the list unchanged.
        if (!file || !SameText(ChangeCompoundFileExt(file->GetName(), ""), oldBase))
            continue;
        const std::string name = Concat({newBase, ExtractCompoundFileExt(file->GetName())});
        // Replaces the entry in the handler's own list; text and age carry over, only the name
        // differs.
        file = New<TStringFileAge>(name, FileToString(file), file->GetFileAge());
    }
}

void TUnitRename::Finish(std::string_view newFileName) {
    if (const auto& root = FHost.Root; !FHost.ModuleName().empty() && root) {
        FOldFormFileName = root->GetFileName();
        // The form keeps its own extension: Unit1.sfm with a new name of Main.pas becomes
        // Main.sfm.
        root->SetFileName(ChangeFileExt(newFileName, ExtractFileExt(FOldFormFileName)));
    }
    FOldBaseName.clear();
    FOldModuleName.clear();
}

void TUnitRename::Cancel(std::string_view fileName) {
    // The unit's header must keep naming its file.
    if (const std::string name = std::exchange(FOldModuleName, {}); !name.empty() && FHost.Updater)
        FHost.Updater->SetModuleName(name);
    // Begin's renaming with the bases swapped, so fileName must have the base name given to Begin.
    if (!FHost.SwapSources.empty() && !FOldBaseName.empty())
        RenameSourceModules(ChangeCompoundFileExt(fileName, ""), FOldBaseName);
    FOldBaseName.clear();
}

void TUnitRename::MoveFormFile(std::string_view newName) {
    const auto& root = FHost.Root;
    if (FOldFormFileName.empty() || !root || !FileExists(FOldFormFileName))
        return;
    const std::string target = root->GetFileName();
    if (SameFileName(target, FOldFormFileName))
        return;
    ForceDirectories(ExtractFilePath(newName));
    CheckedRenameFile(FOldFormFileName, target);
    // Cleared only after the move, so a repeated call returns early.
    FOldFormFileName.clear();
}

}  // namespace pellam
