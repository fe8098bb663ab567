#include "tavrin/services/ui/ProjectImages.h"

#include <QMimeDatabase>
#include <QPainter>
#include <optional>

#include "base/Paths.h"
#include "base/Text.h"
#include "plugin-api/Services.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Images.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

struct TFixedImage {
    int Index;
    std::string_view Name;
};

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

int FindSystemImage(TImageList& images, std::string_view fileName) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(ToQt(fileName), QMimeDatabase::MatchExtension);
    if (!type.isDefault())
        for (const std::string& name : {FromQt(type.iconName()), FromQt(type.genericIconName())})
            if (ThemeIconExists(name))
                return images.Add(name);
    return piSourceCode;
}

}  // namespace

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
    QIcon& both = FOverlaidIcons[{index, overlay}];
    if (both.isNull()) {
        QPixmap picture = icon.pixmap(16);
        if (QPainter painter; painter.begin(&picture))
            ProjectTreeImages().Icon(overlay).paint(&painter, 0, 0, 16, 16);
        both = picture;
    }
    return both;
}

int TProjectManagerImages::AddSystemImage(std::string_view fileName) {
    const std::string extension = ExtractFileExt(fileName);
    auto [known, isNew] = FSystemIndexes.try_emplace(extension.empty() ? ExtractFileName(fileName) : extension);
    if (isNew)
        known->second = FindSystemImage(ProjectTreeImages(), fileName);
    return known->second;
}

QIcon ProjectTreeIcon(int index, int overlay) {
    const auto images = Service<TProjectManagerImages>();
    return images ? images->Icon(index, overlay) : QIcon();
}

int GetSystemImageIndex(std::string_view fileName) {
    const auto images = Service<TProjectManagerImages>();
    return images ? images->AddSystemImage(fileName) : piSourceCode;
}

void RegisterDefaultImageIndex(std::string_view extension, int index) {
    DefaultIndexes.emplace(extension, index);
}

int GetDefaultImageIndex(std::string_view fileName) {
    auto registered = DefaultIndexes.find(ExtractFileExt(fileName));
    return registered == DefaultIndexes.end() ? GetSystemImageIndex(fileName) : registered->second;
}

void InitProjectImages() {
    ServiceSlot.Add(New<TProjectManagerImages>());
}

void DoneProjectImages() {
    ServiceSlot.Remove();
    DefaultIndexes.clear();
}

}  // namespace tavrin
