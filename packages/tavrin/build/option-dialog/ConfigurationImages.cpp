#include "tavrin/build/option-dialog/ConfigurationImages.h"

#include "plugin-api/Platforms.h"
#include "plugin-api/Services.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

int AddTreeImage(std::string_view icon) {
    const auto images = Service<TProjectManagerImages>();
    return images ? images->ProjectTreeImages().Add(icon) : -1;
}

}  // namespace

int ConfigurationImageIndex(TConfigPMImage image) {
    constexpr const char* icons[] = {"run-build-configure", "configure", "view-list-details"};
    return AddTreeImage(icons[static_cast<int>(image)]);
}

int PlatformImageIndex(std::string_view platform) {
    constexpr std::pair<const char*, const char*> icons[] = {
        {cLinux64Platform, "computer"}, {cWin32Platform, "computer"}, {cOSX32Platform, "computer-laptop"}, {cLinux32Platform, "network-server"}};
    for (const auto& [name, icon] : icons)
        if (platform == name)
            return AddTreeImage(icon);
    return AddTreeImage("network-workgroup");
}

}  // namespace tavrin
