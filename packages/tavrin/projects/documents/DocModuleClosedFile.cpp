/*
 * Keeps the closed-file lists in step with a module. Record files an entry as the module closes;
 * TakeBack removes that entry, applies it to the module and holds it in FEntry, from where Restore
 * can apply it a second time.
 */
#include "base/Files.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/history/FileHist.h"

namespace tavrin {

TModuleClosedFile::TModuleClosedFile(TDocModule& module) : FModule(module) {}

TModuleClosedFile::~TModuleClosedFile() = default;

void TModuleClosedFile::Record() {
    if (!FModule.GetFileSystem() || !FModule.GetFileSystemId().empty() || !FModule.CanAddClosedFile())
        return;
    TClosedFileList& list = ClosedListFor(FModule.GetIsProject());
    // An entry that is there already was made while the module still had its views.
    if (auto known = list.Extract(FModule.GetReopenFileName())) {
        // Extract and AddFirst together move the known entry to the head, so the name is not
        // listed twice.
        list.AddFirst(std::move(known));
    } else if (const TClosedFileType* type = FindClosedFileType(FModule)) {
        auto entry = type->CreateEmpty();
        entry->HandlerName = type->HandlerName;
        entry->FileName = FModule.GetReopenFileName();
        entry->IsProject = FModule.GetIsProject();
        entry->Capture(FModule);
        list.AddFirst(std::move(entry));
    }
    UpdateFileReopenMenu();
}

void TModuleClosedFile::TakeBack() {
    if (!FModule.CanAddClosedFile())
        return;
    auto entry = ClosedListFor(FModule.GetIsProject()).Extract(FModule.GetReopenFileName());
    if (entry) {
        entry->RestoreModule(FModule);
        UpdateFileReopenMenu();
    }
    // Assigned even when nothing was found, which drops an entry left from an earlier call.
    FEntry = std::move(entry);
}

bool TDocModule::CanAddClosedFile() {
    return !IsUnnamed && FileExists(GetFileName());
}

void TModuleClosedFile::Restore() {
    // Moving the entry out makes a second Restore do nothing.
    if (auto entry = std::move(FEntry))
        entry->RestoreModule(FModule);
}

}  // namespace tavrin
