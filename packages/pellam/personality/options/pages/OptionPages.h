#pragma once

#include "controls/PropertySheets.h"
#include "pellam/Pellam.h"

namespace tavrin {
struct IDynamicLibraryProjectOptions;
struct TProjectOptionsMessage;
}  // namespace tavrin

/// The personality's pages of the project options and of the environment options.
namespace pellam {

class TProjOptsManager;

/// A page of a project's options that is the same for all its configurations and platforms.
class TProjectPage : public TPropertySheet {
protected:
    explicit TProjectPage(const TPageDescription& description);

    virtual void Load(TProjOptsManager& manager, const TProjectOptionsMessage& message) = 0;
    virtual void Store(TProjOptsManager& manager, const TProjectOptionsMessage& message) = 0;
    /// A page that is not valid has told the user why.
    virtual bool Validate() { return true; }
};

/// The controls of a library name group; the page that has one describes the label of "ecSOSuffix" itself.
inline constexpr TDescribedControl LibraryNameControls[] = {
    {TControlKind::Group, "gbSharedObject", "Library name"},
    {TControlKind::Label, "", "LIB &prefix:", "gbSharedObject", "ecSOPrefix"},
    {TControlKind::Label, "", "LIB &version:", "gbSharedObject", "ecSOVersion"},
};

/// What a library's file is called, beside the project's name. Hidden for a project that is no library.
class TLibraryNameGroup : public QGroupBox {
public:
    explicit TLibraryNameGroup(const TPageDescription& page);

    void Load(const Ref<IDynamicLibraryProjectOptions>& library);
    void Store(const Ref<IDynamicLibraryProjectOptions>& library) const;
    bool Validate() const;

private:
    QLineEdit* FPrefix = Edit("ecSOPrefix");
    QLineEdit* FSuffix = Edit("ecSOSuffix");
    QLineEdit* FVersion = Edit("ecSOVersion");
};

TPropertySheet* NewApplicationFormsPage();
TPropertySheet* NewApplicationOptionsPage();
TPropertySheet* NewPackageDescriptionPage();
TPropertySheet* NewPackageInstallPage();
TPropertySheet* NewVersionInfoPage();
/// Each registers its pages with what they show, which the IDE's search reads without making them.
void RegisterApplicationFormsPage();
void RegisterApplicationOptionsPage();
void RegisterPackagePages();
void RegisterVersionInfoPage();

TPropertySheet* NewSarvikOptionsPage();
/// Without a platform, the page of the paths that all share.
TPropertySheet* NewLibraryOptionsPage(std::string_view platform);
TPropertySheet* NewLocaleLibraryOptionsPage();
/// The Sarvik options, the library pages of every platform and the translated library's.
void RegisterLibraryPages();

void RegisterOptionPages();
void UnregisterOptionPages();

}  // namespace pellam
