#pragma once

#include <memory>
#include <string>

#include "base/Interfaces.h"
#include "pellam/packages/palette/PaletteIcons.h"
#include "tavrin/services/packages/PakLoad.h"

inline namespace tessel {
class TCustomIniFile;
}

inline namespace dravel {
struct IDesigner;
struct TClassDescription;
}  // namespace dravel

/// What the component palette's manager (CompPalMgr.h) and its items (CompPalItems.h) share: what the manager asks
/// of every item, what an item holds of the manager that placed it, and what the items ask of the designer in front.
/// Main thread only.
namespace pellam {

using tavrin::TPackageConsumer;

class TComponentPaletteManager;

/// A registered component class as the design library describes it, without its properties.
using TComponentClassRef = std::shared_ptr<const TClassDescription>;
TComponentClassRef MakeComponentClass(const TClassDescription& description);

/// What an item holds of the manager that placed it, through a weak pointer: both are null once the manager is gone,
/// so that an item that a view still holds paints nothing from its store.
struct TPaletteItemOwner {
    TComponentPaletteManager* Manager = nullptr;
    /// The manager's store of icons.
    TBasePaletteIcons* Icons = nullptr;
};

/// The personality an item serves, and the class group it was registered under.
struct IInternalComponentItemConsumer : virtual IInterface {
    virtual TPackageConsumer GetPackageConsumer() = 0;
    virtual std::string GetGroupName() = 0;
    virtual void SetPackageConsumer(TPackageConsumer value) = 0;
};

/// What the manager asks of every item it placed. A designer stands for the kind of form being designed; null for
/// none.
struct IInternalBaseComponentItem : virtual IInterface {
    /// Shows the item exactly when it can be used in the designer's root.
    virtual void CheckValid(const Ref<IDesigner>& customModule) = 0;
    /// Gives back the item's icon slots.
    virtual void Invalidate() = 0;
    /// Answers true when every size is in order.
    virtual bool ValidateIconStatus(TComponentIconStatus& status) = 0;
};

struct IInternalComponentItem : virtual IInternalBaseComponentItem {
    virtual void SetComponentClass(TComponentClassRef componentClass) = 0;
    /// Null while the package that registers the class is not loaded.
    virtual TComponentClassRef GetComponentClass() = 0;
    virtual void EnsurePackageLoaded() = 0;
    /// The item's entry of the package cache: its icons and where it is valid.
    virtual void LoadData(TCustomIniFile& iniFile) = 0;
    virtual void SaveData(TCustomIniFile& iniFile) = 0;
};

/// The kind of designer: its form extension, "sfm".
std::string DesignerName(const Ref<IDesigner>& designer);
/// The name under which items record where they are valid: the designer's name, for a root whose class has a
/// custom module of its own that name and the module's ("sfm:TGaugeCustomModule"), and for another root that shows
/// no controls, such as a data module, "sfm:nonvisual", since what such roots accept differs from a form's.
std::string CustomModuleName(const Ref<IDesigner>& designer);
/// Whether the designer's root shows controls: a form or a frame, not a data module. A root of a class that the
/// design library does not describe counts as one.
bool DesignerShowsControls(const Ref<IDesigner>& designer);
/// Whether a component of the class can be placed on the designer's root: a control needs a root that is one, and
/// the custom module registered for the root's class may refuse it.
bool DesignerAcceptsClass(const Ref<IDesigner>& designer, const TClassDescription& componentClass);

inline constexpr char sFrames[] = "Frames";
inline constexpr char sSelectFrame[] = "Select frame to insert";
inline constexpr char sNoFramesToSelect[] =
    "No frames are available to insert.  New frames may be created from the File|New|Other selections.";
inline constexpr char sNoProject[] = "No project open. To insert a frame a project must be open";
inline constexpr char sNameLabel[] = "Name: %s";
inline constexpr char sUnitLabel[] = "\nUnit: %s";
inline constexpr char sPackageLabel[] = "\nPackage: %s";
/// The page that the frames item is on.
inline constexpr char srStandard[] = "Standard";

}  // namespace pellam
