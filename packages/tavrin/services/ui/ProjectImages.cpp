#include "tavrin/services/ui/ProjectImages.h"

#include <QMimeDatabase>
#include <QPainter>
#include <optional>

#include "base/Paths.h"
#include "base/Text.h"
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

class TProjectManagerImages : public IProjectManagerImages {
public:
    int AddImages(const TImageList& images) override {
        const int first = ProjectTreeImages().Count();
        for (int index = 0; index < images.Count(); ++index)
            ProjectTreeImages().Add(images.Icon(index));
        return first;
    }
};

std::optional<TImageList> Images;
std::map<std::pair<int, int>, QIcon> OverlaidIcons;
/// By extension, or for a file without one by name.
TTextMap<int> SystemIndexes, DefaultIndexes;
TOTAExtensionSlot ServiceSlot;

int FindSystemImage(std::string_view fileName) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(ToQt(fileName), QMimeDatabase::MatchExtension);
    if (!type.isDefault())
        for (const std::string& name : {FromQt(type.iconName()), FromQt(type.genericIconName())})
            if (ThemeIconExists(name))
                return ProjectTreeImages().Add(name);
    return piSourceCode;
}

}  // namespace

TImageList& ProjectTreeImages() {
    if (!Images) {
        Images.emplace();
        for (const auto& [index, name] : FixedImages) {
            while (Images->Count() < index)
                Images->Add(QIcon());
            Images->Add(ThemeIcon(name));
        }
    }
    return *Images;
}

QIcon ProjectTreeIcon(int index, int overlay) {
    const QIcon icon = ProjectTreeImages().Icon(index);
    if (overlay < 0)
        return icon;
    QIcon& both = OverlaidIcons[{index, overlay}];
    if (both.isNull()) {
        QPixmap picture = icon.pixmap(16);
        if (QPainter painter; painter.begin(&picture))
            ProjectTreeImages().Icon(overlay).paint(&painter, 0, 0, 16, 16);
        both = picture;
    }
    return both;
}

int GetSystemImageIndex(std::string_view fileName) {
    const std::string extension = ExtractFileExt(fileName);
    auto [known, isNew] = SystemIndexes.try_emplace(extension.empty() ? ExtractFileName(fileName) : extension);
    if (isNew)
        known->second = FindSystemImage(fileName);
    return known->second;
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
    SystemIndexes.clear();
    DefaultIndexes.clear();
    OverlaidIcons.clear();
    Images.reset();
}

}  // namespace tavrin
