/*
 * Supplies the icons of the project tree and the type names of files. One image list starts with
 * fixed pictures at known indexes, and pictures of callers and of the desktop's file types are
 * added behind them. As reading the file types is slow, a worker does it once: until then
 * AddSystemImage hands out placeholders, and FileTypesArrived later swaps the real icons in at the
 * same indexes. The free functions at the end reach the service through OwnImages and fall back to
 * plain defaults when it is gone.
 */
#include "tavrin/services/ui/ProjectImages.h"

#include <QApplication>
#include <QMimeDatabase>
#include <QPainter>
#include <QWidget>
#include <atomic>
#include <optional>

#include "base/Paths.h"
#include "base/Text.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

struct TFixedImage {
    int Index;
    std::string_view Name;
};

// Must stay in ascending order of Index: ProjectTreeImages pads the list up to each index and then
// appends, so an entry out of order would land at the wrong place.
constexpr TFixedImage FixedImages[] = {
    {piWorkspace, "node-group"},
    {piProject, "node-project"},
    {piClosedFolder, "node-folder"},
    {piOpenFolder, "node-folder-open"},
    {piModuleWithForm, "node-unit-form"},
    {piForm, "node-form"},
    {piSourceCode, "node-source"},
    {piTextFile, "text-plain"},
    {piPackageProject, "node-package"},
    {piAutoDepend, "link"},
    {piOverride, "configure"},
    {piAdditionalFile, "mail-attachment"},
    {piHTMLFile, "text-html"},
    {piPascalFile, "node-unit"},
    {ReadOnlyOverlay, "overlay-read-only"},
    {piBlankClosedFolder, "node-folder-blank"},
    {piBlankOpenFolder, "node-folder-blank-open"},
    {piBlankFile, "node-file-blank"},
    {piNotExistOverlay, "overlay-missing"},
    {OpenedDuringDebugOverlay, "overlay-debug"},
    {piBuildEventOverlay, "overlay-build-event"},
    {piLocalOptionsOverlay, "overlay-options"},
    {piDesignPackage, "node-package-design"},
    {piDesignPackageInst, "node-package-installed"},
    {piCppWithForm, "node-unit-form"},
    {piCpp, "text-x-c++src"},
    {piCheckOverlay, "overlay-check"},
};

/// By extension.
TTextMap<int> DefaultIndexes;
TOTAExtensionSlot ServiceSlot;
/// The service the slot holds, kept so that the icon of each of a package's thousands of files does not ask the IDE's
/// services for it through every service they offer.
TWeak<TProjectManagerImages> OwnImages;

/// Set once the desktop's file types have been read into the process, which reads them once.
std::atomic<bool> DesktopFileTypesRead;

// Matches by name alone, so the file is not opened and need not exist.
QMimeType DesktopFileType(std::string_view fileName) {
    return QMimeDatabase().mimeTypeForFile(ToQt(fileName), QMimeDatabase::MatchExtension);
}

/// The name of the desktop's icon for such files, empty for none. Once the file types are read, a lookup costs
/// microseconds.
std::string SystemIconName(std::string_view fileName) {
    // The default type means that the name is not known. Otherwise the type's own icon is tried
    // before the generic one, and the first that the theme has wins.
    const QMimeType type = DesktopFileType(fileName);
    if (!type.isDefault())
        for (const std::string& name : {FromQt(type.iconName()), FromQt(type.genericIconName())})
            if (ThemeIconExists(name))
                return name;
    return "";
}

// Files of one extension share an image, while a name without extension, such as "Makefile",
// stands for itself.
std::string SystemImageKey(std::string_view fileName) {
    const std::string extension = ExtractFileExt(fileName);
    return extension.empty() ? ExtractFileName(fileName) : extension;
}

}  // namespace

// Answers the offset of the added pictures: if the tree held 40, picture 2 of the given list is
// now at 42.
int TProjectManagerImages::AddImages(const TImageList& images) {
    TImageList& tree = ProjectTreeImages();
    const int first = tree.Count();
    for (int index = 0; index < images.Count(); ++index)
        tree.Add(images.Icon(index));
    return first;
}

TImageList& TProjectManagerImages::ProjectTreeImages() {
    if (!FImages) {
        FImages.emplace();
        for (const auto& [index, name] : FixedImages) {
            // Indexes that no fixed image uses get empty icons, so that position and index agree.
            while (FImages->Count() < index)
                FImages->Add(QIcon());
            FImages->Add(ThemeIcon(name));
        }
    }
    return *FImages;
}

QIcon TProjectManagerImages::Icon(int index, int overlay) {
    const QIcon icon = ProjectTreeImages().Icon(index);
    if (overlay < 0)
        return icon;
    // Each pair of icon and overlay is painted once, at 16 pixels, and kept. FileTypesArrived
    // drops the pairs whose base icon it replaces.
    QIcon& both = FOverlaidIcons[{index, overlay}];
    if (both.isNull()) {
        QPixmap picture = icon.pixmap(16);
        // The painter ends with this statement, before the picture is made into an icon. An empty
        // base icon gives an empty picture, on which painting cannot begin, and the result stays
        // empty.
        if (QPainter painter; painter.begin(&picture))
            ProjectTreeImages().Icon(overlay).paint(&painter, 0, 0, 16, 16);
        both = picture;
    }
    return both;
}

void TProjectManagerImages::ReadDesktopFileTypes() {
    if (DesktopFileTypesRead.load(std::memory_order_acquire))
        return;
    // The first lookup reads them, its icon names and their comments included.
    const QMimeType type = DesktopFileType("a.txt");
    (void)type.iconName();
    (void)type.genericIconName();
    (void)type.comment();
    // Stored last and with release, so that a thread which sees the flag set also sees all that
    // the lookups above have loaded.
    DesktopFileTypesRead.store(true, std::memory_order_release);
}

TProjectManagerImages::TProjectManagerImages(std::function<void()> readFileTypes)
    : FReadFileTypes(std::move(readFileTypes)) {
    // The flag of the process tells only about ReadDesktopFileTypes. An object given another
    // reader starts as unread and has to run it.
    const auto* reader = FReadFileTypes.target<void (*)()>();
    FFileTypesRead = reader && *reader == &ReadDesktopFileTypes && DesktopFileTypesRead.load(std::memory_order_acquire);
}

// May be called as often as wanted: a finished or started read is not repeated. Only
// FReadFileTypes runs on the worker; the image list is changed in FileTypesArrived, which goes
// through Post.
void TProjectManagerImages::ReadFileTypes() {
    if (FFileTypesRead || FFileTypesReader)
        return;
    FFileTypesReader = SharedWorkers().Run("File types", [this](const TKeptJob&) {
        FReadFileTypes();
        Post(this, [this] { FileTypesArrived(); });
    });
}

void TProjectManagerImages::FileTypesArrived() {
    // Set before the listeners are told, so that whatever they ask in answer gets real icons and
    // type names.
    FFileTypesRead = true;
    for (const auto& [index, fileName] : std::exchange(FPendingImages, {})) {
        const std::string name = SystemIconName(fileName);
        if (name.empty())
            continue;
        // The index stays the same, so the views that already hold it need not ask for a new one.
        // A file type without a theme icon keeps its placeholder.
        ProjectTreeImages().Replace(index, ThemeIcon(name));
        std::erase_if(FOverlaidIcons, [index](const auto& both) { return both.first.first == index; });
    }
    SystemImagesArrived.Send();
    // The views ask for their icons and type names as they paint.
    if (qApp)
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                window->update();
}

int TProjectManagerImages::AddSystemImage(std::string_view fileName) {
    auto [known, isNew] = FSystemIndexes.try_emplace(SystemImageKey(fileName));
    if (!isNew)
        return known->second;
    if (FFileTypesRead) {
        const std::string name = SystemIconName(fileName);
        known->second = name.empty() ? piSourceCode : ProjectTreeImages().Add(name);
    } else {
        // The placeholder is a copy of the source icon at an index of its own; replacing
        // piSourceCode itself would change the icon of every file that shows it.
        known->second = ProjectTreeImages().Add(ProjectTreeImages().Icon(piSourceCode));
        FPendingImages.emplace_back(known->second, std::string(fileName));
        ReadFileTypes();
    }
    return known->second;
}

// Empty while the file types are unread, which also starts the reading, and empty for an unknown
// type. The repaint in FileTypesArrived lets views ask again.
std::string TProjectManagerImages::TypeName(std::string_view fileName) {
    if (!FFileTypesRead) {
        ReadFileTypes();
        return "";
    }
    const QMimeType type = DesktopFileType(fileName);
    return type.isDefault() ? "" : FromQt(type.comment());
}

QIcon ProjectTreeIcon(int index, int overlay) {
    const auto images = OwnImages.Lock();
    return images ? images->Icon(index, overlay) : QIcon();
}

// Without the service, before InitProjectImages or after DoneProjectImages, each file counts as
// source code.
int GetSystemImageIndex(std::string_view fileName) {
    const auto images = OwnImages.Lock();
    return images ? images->AddSystemImage(fileName) : piSourceCode;
}

std::string GetSystemTypeName(std::string_view fileName) {
    const auto images = OwnImages.Lock();
    return images ? images->TypeName(fileName) : "";
}

void RegisterDefaultImageIndex(std::string_view extension, int index) {
    DefaultIndexes.emplace(extension, index);
}

// An index registered for the extension goes before the desktop's icon, which is then not looked
// up at all.
int GetDefaultImageIndex(std::string_view fileName) {
    auto registered = DefaultIndexes.find(ExtractFileExt(fileName));
    return registered == DefaultIndexes.end() ? GetSystemImageIndex(fileName) : registered->second;
}

// The handler captures a plain pointer, so it does not itself keep the service alive.
void InitProjectImages() {
    const auto images = New<TProjectManagerImages>();
    ServiceSlot.Add(images);
    OwnImages = images;
    // The window is ready: the file types come in behind it, before the user's first file or dialog needs them.
    MainFormShown().Add(&*images, [images = images.Get()] { images->ReadFileTypes(); });
}

void DoneProjectImages() {
    // Cleared first, so that the free functions already give their defaults while the service is
    // being removed.
    OwnImages = nullptr;
    ServiceSlot.Remove();
    DefaultIndexes.clear();
}

}  // namespace tavrin
