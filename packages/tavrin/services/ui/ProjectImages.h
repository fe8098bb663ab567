#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "base/Event.h"
#include "base/Interfaces.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "ui/Images.h"

/// The icons of the project manager's nodes, which the editor's tabs share.
namespace tavrin {

inline constexpr int piWorkspace = 0, piProject = 1, piClosedFolder = 2, piOpenFolder = 3, piModuleWithForm = 4,
                     piForm = 5, piSourceCode = 6, piTextFile = 7, piPackageProject = 8, piAutoDepend = 9,
                     piOverride = 10, piAdditionalFile = 11, piHTMLFile = 12, piHeader = piHTMLFile, piPascalFile = 13,
                     piBlankClosedFolder = 16, piBlankOpenFolder = 17, piBlankFile = 18, piDesignPackage = 24,
                     piDesignPackageInst = 25, piCppWithForm = 26, piCpp = 27;
/// These are drawn over another icon, at its full size.
inline constexpr int piNotExistOverlay = 19, piBuildEventOverlay = 22, piLocalOptionsOverlay = 23, piCheckOverlay = 28;
/// The editor's tabs draw these over a file's icon.
inline constexpr int ReadOnlyOverlay = 15, OpenedDuringDebugOverlay = 20;

/// A node that shows one of these icons.
struct IImageIndexNode : virtual IInterface {
    virtual int GetIndex(bool expanded) = 0;
};

/// A node that draws one of them over its icon.
struct IOverlayIndexNode : virtual IInterface {
    /// -1 for none.
    virtual int GetOverlayIndex() = 0;
};

/// A service.
struct IProjectManagerImages : virtual IInterface {
    /// Appends them to the project tree's images, and answers the index of the first.
    virtual int AddImages(const TImageList& images) = 0;
};

/// The images of the project manager's tree, which the editor's tabs and the project dialogs share: the icons above
/// at their indexes, made when first asked for, then those added. Offered as `Service<TProjectManagerImages>()`, and
/// as `IProjectManagerImages`, from the start of the project images to their end. Main thread only.
///
/// The desktop's file types take a worker some tens of milliseconds to read, so a file's own icon never waits for
/// them: asked for before they are read, it is the source icon at an index of its own, which the desktop's icon takes
/// once they are, and the windows are repainted.
class TProjectManagerImages : public IProjectManagerImages {
public:
    /// Reads the desktop's file types into the process, if they are not yet: `readFileTypes` when none is given, run
    /// on a worker of the images.
    static void ReadDesktopFileTypes();

    explicit TProjectManagerImages(std::function<void()> readFileTypes = ReadDesktopFileTypes);

    int AddImages(const TImageList& images) override;

    TImageList& ProjectTreeImages();
    /// One of them with another drawn over it, unless that is -1.
    QIcon Icon(int index, int overlay);
    /// The index of a copy of the desktop's icon for files with such a name, made once for each extension (or name,
    /// for a file without one); piSourceCode when the desktop has none. Never waits for the desktop's file types.
    int AddSystemImage(std::string_view fileName);
    /// The desktop's name for the type of files with such a name, empty when it has none or has not been read yet.
    std::string TypeName(std::string_view fileName);
    /// Starts reading the desktop's file types, unless that has started.
    void ReadFileTypes();
    bool FileTypesRead() const { return FFileTypesRead; }

    /// The icons of the files asked for before the desktop's file types were read have taken their places, and the
    /// type names are known. Sent before the windows are repainted.
    TEvent<> SystemImagesArrived;

private:
    void FileTypesArrived();

    std::optional<TImageList> FImages;
    std::map<std::pair<int, int>, QIcon> FOverlaidIcons;
    TTextMap<int> FSystemIndexes;
    /// The indexes handed out before the file types were read, with a name of a file they stand for.
    std::vector<std::pair<int, std::string>> FPendingImages;
    std::function<void()> FReadFileTypes;
    bool FFileTypesRead = false;
    /// Declared last: it is waited for before the rest goes.
    std::unique_ptr<TKeptJob> FFileTypesReader;
};

/// An icon of the project tree's images with another drawn over it, unless that is -1; a null icon while the project
/// images are not started.
QIcon ProjectTreeIcon(int index, int overlay);

/// The desktop's icon for files with such a name, else piSourceCode. The file need not exist.
int GetSystemImageIndex(std::string_view fileName);
/// The desktop's name for the type of such files; empty when it has none, or until its file types are read.
std::string GetSystemTypeName(std::string_view fileName);

/// The first index that is registered for an extension holds.
void RegisterDefaultImageIndex(std::string_view extension, int index);
/// The registered one, else the desktop's.
int GetDefaultImageIndex(std::string_view fileName);

void InitProjectImages();
void DoneProjectImages();

}  // namespace tavrin
