/*
 * Builds the ";" lists of files to check in together, for one file or for a whole project. Both go
 * through a collector that drops excluded extensions, except for files added unconditionally. Form
 * files are found by trying extensions beside the unit on disk. The collector keeps the order of
 * adding and does not remove duplicates.
 */
#include "tavrin/projects/code/CheckinFiles.h"

#include "base/Files.h"
#include "base/Paths.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/files/FileEntries.h"
#include "tavrin/projects/project/ProjectIntf.h"

namespace tavrin {
namespace {

/// The files of a check-in, less those whose extension is excluded.
class TCheckinList {
public:
    explicit TCheckinList(std::string_view excludedExtensions) {
        // Leading stars and dots are stripped and one dot put back, so "*.sfm", ".sfm" and "sfm"
        // all become ".sfm". The min keeps substr in range for an item with nothing else in it,
        // such as "*.", which becomes ".".
        for (const std::string& item : SplitList(excludedExtensions))
            FExcluded.insert("." + item.substr(std::min(item.find_first_not_of("*."), item.size())));
    }

    void AddAlways(std::string_view fileName) { FFiles.emplace_back(fileName); }
    void Add(std::string_view fileName) {
        if (!fileName.empty() && !FExcluded.contains(ExtractFileExt(fileName)))
            AddAlways(fileName);
    }
    void AddExisting(const TStrings& fileNames) {
        for (const std::string& fileName : fileNames)
            if (FileExists(fileName))
                Add(fileName);
    }
    std::string Text() const { return Join(FFiles, ";"); }

private:
    std::set<std::string> FExcluded;
    TStrings FFiles;
};

TStrings OwnFormExtensions(ICustomProject& project) {
    // The order is the preference: with both forms on disk, FirstExisting takes the first.
    if (project.GetPersonality() == "SarvikDotNet.Personality")
        return {".mfm", ".sfm"};
    return {".sfm", ".mfm"};
}

std::string FirstExisting(std::string_view fileName, const TStrings& extensions) {
    for (const std::string& extension : extensions)
        if (std::string candidate = ChangeFileExt(fileName, extension); FileExists(candidate))
            return candidate;
    return {};
}

}  // namespace

std::string GetFormName(ICustomProject& project, std::string_view fileName) {
    TStrings extensions = OwnFormExtensions(project);
    extensions.push_back(".cfm");
    return FirstExisting(fileName, extensions);
}

std::string GetAdditionalCheckinFilesForFile(ICustomProject& project, std::string_view fileName,
                                             std::string_view excludedExtensions) {
    TCheckinList files(excludedExtensions);
    // An open module answers for itself: its associated files are filtered by extension but not
    // checked on disk, and the project is not consulted.
    if (TDocModule* module = FindDocModule(fileName)) {
        for (const std::string& associated : module->GetAssociatedFiles())
            files.Add(associated);
        return files.Text();
    }

    // The file asked about stays in the list even when its extension is excluded.
    files.AddAlways(fileName);
    if (auto unit = Supports<TUsesEntry>(project.FindFileEntry(fileName))) {
        if (!unit->FormName.empty()) {
            const std::string formFile = GetFormName(project, fileName);
            // If the file asked about is itself the form, the unit is added in its place: Main.sfm
            // brings its unit rather than Main.sfm twice.
            files.AddExisting({SameFileName(formFile, fileName) ? unit->FileName() : formFile});
        }
        files.AddExisting(unit->AdditionalFiles);
    }
    return files.Text();
}

std::string CreateCheckinList(ICustomProject& project, std::string_view excludedExtensions) {
    auto member = Supports<ICustomProjectGroupProject>(&project);
    if (!member)
        return {};

    TCheckinList files(excludedExtensions);
    for (int i = 0, count = member->GetModuleCount(); i < count; ++i) {
        const std::string fileName = member->GetFileName(i);
        if (fileName.empty())
            continue;
        files.Add(fileName);
        if (auto unit = Supports<TUsesEntry>(project.FindFileEntry(fileName))) {
            // Without a form on disk this passes an empty name, which Add ignores.
            if (!unit->FormName.empty())
                files.Add(FirstExisting(fileName, OwnFormExtensions(project)));
            files.AddExisting(unit->AdditionalFiles);
        }
    }
    // Added past the filter, so excluding its extension cannot drop the project file.
    files.AddAlways(project.GetFileName());
    return files.Text();
}

}  // namespace tavrin
