#include "tavrin/project-manager/dialogs/NewProjectPlace.h"

#include "base/Files.h"
#include "base/Streams.h"
#include "plugin-api/Exceptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/FileNames.h"

namespace tavrin {

namespace {

constexpr char DefaultExtension[] = ".orvoproj";

std::string Numbered(std::string_view pattern, int number) {
    if (ContainsStr(pattern, "%d"))
        return ReplaceStr(pattern, "%d", std::to_string(number));
    return Concat({pattern, number > 1 ? std::to_string(number) : ""});
}

bool CanCreate(const std::string& fileName) {
    try {
        ForceDirectories(ExtractFileDir(fileName));
        // Made only to be deleted again: it need not reach the disk.
        TFileStream(fileName, TFileStream::TMode::Create);
        return DeleteFile(fileName);
    } catch (const EOSError&) {
        return false;
    }
}

}  // namespace

TNewProjectPlace TNewProjectPlace::Propose(std::string_view projectName, std::string_view folderName) {
    const std::string name = projectName.empty() ? "Project%d" : ExtractFileStem(projectName);
    const std::string extension = ExtractFileExt(projectName);
    for (int number = 1;; ++number) {
        const std::string folder = JoinPath(StartupDir, Numbered(folderName.empty() ? name : folderName, number));
        if (!GetFileInfo(folder))
            return {Numbered(name, number), folder, extension.empty() ? DefaultExtension : extension};
    }
}

void TNewProjectPlace::Rename(std::string_view name) {
    if (const std::string path = ExtractFilePath(Location); !path.empty() && ExtractFileName(Location) == Name)
        Location = Concat({path, name});
    Name = name;
}

std::string TNewProjectPlace::Directory() const {
    return ExpandFileName(TrimView(Location), StartupDir);
}

std::string TNewProjectPlace::FileName() const {
    const std::string name = Trim(Name);
    return JoinPath(Directory(), EndsText(name, Extension) ? name : name + Extension);
}

void TNewProjectPlace::Prepare() const {
    const std::string name = Trim(Name), fileName = FileName();
    const bool valid = !name.starts_with('.') && ExtractFilePath(name).empty() && IsValidFileName(name);
    if (valid && (GetFileInfo(fileName) || GetFileInfo(ChangeFileExt(fileName, DefaultExtension))))
        throw ENonAIRException("A project already exists at that location, please select a different location.");
    if (!valid || !CanCreate(fileName))
        throw ENonAIRException(
            "Application name is invalid or the location specified is read only or not a valid path.");
}

}  // namespace tavrin
