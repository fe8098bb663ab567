/*
 * Offers the user what a folder on disk holds and the project lacks, and adds what is accepted. A
 * walk lists the missing children of a folder, handles each by name, and goes down into a
 * subfolder once that was added. Cancel is remembered for the whole walk, while an answer for all
 * files counts within one folder. A guard object sets the project's folder path around the adding
 * of a file and empties it afterwards.
 */
#include "tavrin/project-manager/disk/FolderContent.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "tavrin/project-manager/disk/FileSysIntf.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"

namespace tavrin {

namespace {

using TFileNode = Ref<ICustomProjectFileItemContainer>;

/// Children are looked up by name at each step, because adding a file replaces its node.
class TContentWalk {
public:
    TContentWalk(std::string top, Ref<ICustomProjectGroupProject> project)
        : FTop(std::move(top)), FProject(std::move(project)) {}

    void Walk(const TFileNode& folder) {
        TStrings names;
        for (const auto& child : folder->GetChildren())
            if (auto file = Supports<ICustomProjectFileItemContainer>(child); NeedsAdding(file))
                names.push_back(file->GetFileName());

        // The answer that holds for the rest of this folder's files.
        std::optional<bool> forAll;
        // Lives from the first YesToAll until this folder is done, as its files raise no more
        // questions then; a subfolder can still ask.
        std::optional<TWaitCursor> wait;
        for (const auto& name : names) {
            const TFileNode child = FindChild(folder, name);
            // An earlier addition may have brought this child in, so it is tested again; a name
            // that is gone gives null, which needs no adding. After Cancel the loop runs on
            // without asking.
            if (FCancelled || !NeedsAdding(child))
                continue;
            if (auto subfolder = Supports<IFileSysFolderContainer>(child))
                OfferFolder(folder, *subfolder, name);
            else
                OfferFile(name, forAll);
            if (forAll == true && !wait)
                wait.emplace();
        }
    }

private:
    static TFileNode FindChild(const TFileNode& folder, std::string_view name) {
        for (const auto& child : folder->GetBuiltChildren())
            if (child->StandsFor(name))
                return Supports<ICustomProjectFileItemContainer>(child);
        return nullptr;
    }

    bool NeedsAdding(const TFileNode& node) const {
        auto folder = Supports<IFileSysFolderContainer>(node);
        // Null passes neither test. A folder counts as missing when either one says so: it is not
        // marked as in the project, or there is no file entry under its name.
        return (folder && !folder->GetInProject()) ||
               (node && !As<ICustomProject>(FProject)->FindFileEntry(node->GetFileName()));
    }

    TModalResult Ask(std::string_view question, const std::string& name, TButtons buttons) {
        const std::string path = "/" + ExtractRelativePath(ExtractFileDir(FTop), name);
        const TModalResult answer = MessageDlg(Format(question, ExtractFileName(FTop), path, ExtractFileName(name)),
                                               TMsgDlgType::Confirmation, buttons);
        // Walk tests this before each offer, so no later answer can clear a Cancel.
        FCancelled = answer == Cancel;
        return answer;
    }

    void OfferFolder(const TFileNode& parent, IFileSysFolderContainer& folder, const std::string& name) {
        constexpr char Question[] =
            "Directory %0:s contains directory %1:s.  Would you like to add %2:s to the project?";
        // A directory that has gone from the disk is passed over without a question.
        if (!DirectoryExists(name) || Ask(Question, name, Yes | No | Cancel) != Yes)
            return;
        folder.SetInProject(true);
        As<IProjectFolderManager>(FProject)->AddFolder(name);
        if (const TFileNode added = FindChild(parent, name); Supports<IFileSysFolderContainer>(added))
            Walk(added);
    }

    void OfferFile(const std::string& name, std::optional<bool>& forAll) {
        constexpr char Question[] = "Directory %0:s contains file %1:s.  Would you like to add %2:s to the project?";
        if (!FileExists(name) || forAll == false)
            return;
        // False has returned above, so a value here means YesToAll and nothing is asked.
        const TModalResult answer = forAll ? Yes : Ask(Question, name, Yes | No | Cancel | NoToAll | YesToAll);
        if (answer == YesToAll || answer == NoToAll)
            forAll = answer == YesToAll;
        if (answer != Yes && answer != YesToAll)
            return;
        TScopedFolderPath folder(FProject, ExtractFileDir(name));
        FProject->AddProjectFile(name, {});
    }

    std::string FTop;
    Ref<ICustomProjectGroupProject> FProject;
    bool FCancelled = false;
};

}  // namespace

TScopedFolderPath::TScopedFolderPath(Ref<ICustomProjectGroupProject> project, std::string_view folder)
    : FProject(std::move(project)) {
    FProject->SetFolderPath(IncludeTrailingPathDelimiter(folder));
}

TScopedFolderPath::~TScopedFolderPath() {
    // The path is emptied, not put back to what it was, so an inner guard on the same project
    // would leave the outer one without its path.
    Guarded([this] { FProject->SetFolderPath({}); });
}

void AddFolderContent(const TFileNode& folder, const Ref<ICustomProjectGroupProject>& project) {
    TContentWalk(folder->GetFileName(), project).Walk(folder);
}

}  // namespace tavrin
