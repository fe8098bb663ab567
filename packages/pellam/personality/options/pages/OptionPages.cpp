#include "pellam/personality/options/pages/OptionPages.h"

#include "pellam/personality/options/ProjectOptions.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"
#include "tavrin/build/option-dialog/ProjectPageMessages.h"
#include "tavrin/services/ui/Verify.h"

namespace pellam {
namespace {

/// The pages registered below, for their unregistering.
constexpr std::string_view PageClasses[] = {
    "TApplicationFormsPage",  "TApplicationOptionsPage", "TCustomPackageDescription", "TPackageInstall",
    "TVersionInfoPage",       "TSarvikOptions",          "TLocaleLIbraryOptions",     "TLibraryOptions",
    "TLibraryOptionsLinux64", "TLibraryOptionsLinux32",  "TLibraryOptionsOSX32",
};

TProjOptsManager& ManagerOf(const TProjectOptionsMessage& message) {
    return As<TProjectOptions>(message.Options)->Manager();
}

}  // namespace

TProjectPage::TProjectPage(const TPageDescription& description) : TPropertySheet(description) {
    On<TLoadProjectOptionsMessage>(
        [this](const TProjectOptionsMessage& message) { Load(ManagerOf(message), message); });
    On<TStoreProjectOptionsMessage>(
        [this](const TProjectOptionsMessage& message) { Store(ManagerOf(message), message); });
    On<TValidateMessage>([this](TValidateMessage& message) { message.Refused = !Validate(); });
    On<TShowBarsMessage>([](TShowBarsMessage& bars) { bars.Configuration = bars.Platform = false; });
}

TLibraryNameGroup::TLibraryNameGroup(const TPageDescription& page) : QGroupBox(ToQt(page.CaptionOf("gbSharedObject"))) {
    SetComponentName(this, "gbSharedObject");
    SetLayout(this, Form{{FieldLabel(page, "ecSOPrefix"), FPrefix},
                         {FieldLabel(page, "ecSOSuffix"), FSuffix},
                         {FieldLabel(page, "ecSOVersion"), FVersion}});
}

void TLibraryNameGroup::Load(const Ref<IDynamicLibraryProjectOptions>& library) {
    if (!library)
        return hide();
    SetText(FPrefix, library->GetDllPrefixDefined() ? library->GetDllPrefix() : "");
    SetText(FSuffix, library->GetDllSuffix());
    SetText(FVersion, library->GetDllVersion());
}

void TLibraryNameGroup::Store(const Ref<IDynamicLibraryProjectOptions>& library) const {
    if (!library)
        return;
    library->SetDllPrefix(Text(FPrefix));
    library->SetDllPrefixDefined(!Text(FPrefix).empty());
    library->SetDllSuffix(Text(FSuffix));
    library->SetDllVersion(Text(FVersion));
}

bool TLibraryNameGroup::Validate() const {
    const std::array<QWidget*, 3> parts{FPrefix, FSuffix, FVersion};
    return std::ranges::all_of(parts, VerifyAppPart) && std::ranges::all_of(parts, VerifyANSI);
}

void RegisterOptionPages() {
    RegisterApplicationFormsPage();
    RegisterApplicationOptionsPage();
    RegisterPackagePages();
    RegisterVersionInfoPage();
    RegisterLibraryPages();
}

void UnregisterOptionPages() {
    for (const std::string_view className : PageClasses)
        UnregisterPropertySheetClass(className);
}

}  // namespace pellam
