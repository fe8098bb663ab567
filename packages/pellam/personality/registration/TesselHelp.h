#pragma once

#include "base/Interfaces.h"
#include "base/Text.h"
#include "pellam/Pellam.h"

inline namespace dravel {
struct IOTAHelpServices;
}

namespace pellam {

/// A class of the class library as help knows it.
struct THelpClass {
    std::string Name, UnitName;
};
/// A class and its ancestors, nearest first, without TObject.
using THelpClassChain = std::vector<THelpClass>;

enum class TPropHelpType { Property, Event };

/// Help on a component and its properties: the first keyword that help knows, walking up the classes. The Object
/// Inspector asks it for the row or the object it shows, and F1 on the design surface for the selected component.
class TTesselHelpTraits {
public:
    /// Without services it shows nothing.
    explicit TTesselHelpTraits(Ref<IOTAHelpServices> help) : FHelp(std::move(help)) {}

    /// "Unit.Class", then "Class", for each class; when none is known, the last one tried. False for TObject itself.
    bool ShowClassHelp(const THelpClassChain& classes);
    /// "Unit.Class.Property", then "Class.Property", for each class, then "Property"; only one that is known. The
    /// kind changes no keyword.
    bool ShowPropertyHelp(const THelpClassChain& classes, TPropHelpType kind, std::string_view property);

private:
    bool Show(const std::string& keyword);

    Ref<IOTAHelpServices> FHelp;
};

}  // namespace pellam
