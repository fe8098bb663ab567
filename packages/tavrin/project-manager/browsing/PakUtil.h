#pragma once

#include <functional>
#include <memory>

#include "base/Interfaces.h"
#include "base/Text.h"

class QLineEdit;

inline namespace tessel {
struct TFileDialog;
}

/// For the pages on which the user names files to be added to a package or project.
namespace tavrin {

class TDirList;
struct IProject;

/// A place in a list, and the caption that stood there.
struct TSaveListIndex {
    int Index = -1;
    std::string Text;
};

/// Throws for a folder that will not do.
using TValidatePathEvent = std::function<void(const std::string& path)>;

/// One name stands bare, and several stand in quotes.
std::string MakeStringFromList(const TStrings& fileNames);
/// Undoes that. A text without quotes is one name.
TStrings ListFilesString(std::string_view text);

/// Keeps two edits of a page consistent: the names of files, and a search path on which they are all found. When a name
/// is at fault, it is selected before the error passes on.
class TBrowseFileDirector {
public:
    virtual ~TBrowseFileDirector() = default;

    void Initialize(QLineEdit& editFileName, QLineEdit& editSearchPath, std::string_view searchPath);
    /// The directory of the package or project, which is searched first.
    void SetFilePath(std::string_view path);
    /// The page calls it when either edit changes.
    void EditChange() { FPathUpToDate = false; }

    /// Lets the user pick the files, and answers whether they did.
    bool OpenButtonClick();
    /// Completes the names and the path. False when the user would not save an unnamed unit.
    bool Validate();
    void UpdateSearchPath();
    virtual void ValidateFileExt(std::string_view extension) const;

protected:
    /// For a name without one, the preferred one first. Never empty.
    virtual TStrings GetDefaultExtensions() const = 0;
    virtual void InitializeOpenDialog(TFileDialog&) const {}
    /// At what the user has typed, else in that directory, else beside the active project.
    void SetDialogStart(TFileDialog& dialog, std::string_view directory) const;

    bool FMustSaveUnnamedModules = false;
    /// Open documents count as files.
    bool FSearchModules = false;
    /// Its properties are macros in the search path.
    TWeak<IProject> FProject;

private:
    TStrings FileNames() const;
    TDirList MakeDirList() const;
    /// The name, or without an extension the name with each of the default ones.
    TStrings Candidates(const std::string& fileName) const;
    void ValidateFileNames();
    std::string ValidateFileName(const std::string& fileName) const;
    std::string SaveIfUnnamed(const std::string& fileName) const;
    void HighlightFile(size_t index);

    QLineEdit* FEditFileName = nullptr;
    QLineEdit* FEditSearchPath = nullptr;
    std::string FFilePath;
    bool FPathUpToDate = false;
};

class TBrowsePackageFileDirector : public TBrowseFileDirector {
protected:
    TStrings GetDefaultExtensions() const override;
    void InitializeOpenDialog(TFileDialog& dialog) const override;
};

class TBrowseUnitFileDirector : public TBrowseFileDirector {
public:
    explicit TBrowseUnitFileDirector(const Ref<IProject>& project);

protected:
    TStrings GetDefaultExtensions() const override { return {".pas", ".scu"}; }
    void InitializeOpenDialog(TFileDialog& dialog) const override;
};

using TBrowseFileDirectorClass = std::function<std::unique_ptr<TBrowseFileDirector>(const Ref<IProject>& project)>;

/// A personality's own directors. The getters answer the current personality's, else the standard one.
void AddBrowseUnitFileDirector(std::string_view personality, TBrowseFileDirectorClass director);
void RemoveBrowseUnitFileDirector(std::string_view personality);
TBrowseFileDirectorClass GetBrowseUnitFileDirector();
void AddBrowsePackageFileDirector(std::string_view personality, TBrowseFileDirectorClass director);
void RemoveBrowsePackageFileDirector(std::string_view personality);
TBrowseFileDirectorClass GetBrowsePackageFileDirector();

void DonePakUtil();

}  // namespace tavrin
