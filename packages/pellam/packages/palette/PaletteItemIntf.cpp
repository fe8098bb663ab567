/*
 * Tells the palette's items what kind of designer is in front and whether a component class can be
 * placed on its root. The root's class, looked up in the design library by its ancestor's name,
 * decides both the recorded name and the acceptance test. A missing designer, root or description
 * is not an error here: each question has an answer for it.
 */
#include "pellam/packages/palette/PaletteItemIntf.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "plugin-api/DesignEditors.h"
#include "plugin-api/DesignIntf.h"

namespace pellam {

TComponentClassRef MakeComponentClass(const TClassDescription& description) {
    // Its properties, most of a description, are left out rather than copied and dropped.
    return std::make_shared<const TClassDescription>(TClassDescription{.Name = description.Name,
                                                                       .UnitName = description.UnitName,
                                                                       .Ancestors = description.Ancestors,
                                                                       .Page = description.Page,
                                                                       .IsControl = description.IsControl,
                                                                       .IsRoot = description.IsRoot,
                                                                       .Interfaces = description.Interfaces,
                                                                       .ActionCategory = description.ActionCategory});
}

// "Unit1.SFM" gives "sfm": the extension is lowered and loses its dot. No designer, no root or no
// extension ends at the same "sfm", so callers need no null check.
std::string DesignerName(const Ref<IDesigner>& designer) {
    if (auto root = designer ? designer->GetRoot() : nullptr) {
        std::string extension = LowerCase(ExtractFileExt(root->GetFileName()));
        if (extension.starts_with('.'))
            extension.erase(0, 1);
        if (!extension.empty())
            return extension;
    }
    return "sfm";
}

namespace {

// Null when the designer, its root, the library's classes or the class itself is missing; callers
// read null as a root that shows controls and has no custom module.
const TClassDescription* RootClass(const Ref<IDesigner>& designer) {
    auto root = designer ? designer->GetRoot() : nullptr;
    auto designers = LoadedDesigners();
    auto classes = designers ? designers->GetClasses() : nullptr;
    return root && classes ? classes->FindClass(root->GetAncestorClassName()) : nullptr;
}

/// The custom module registered for the class of the designer's root or one of its ancestors; empty for none.
std::string RootCustomModule(const Ref<IDesigner>& designer) {
    const TClassDescription* rootClass = RootClass(designer);
    return rootClass ? CustomModuleOf(*rootClass) : std::string();
}

}  // namespace

bool DesignerShowsControls(const Ref<IDesigner>& designer) {
    const TClassDescription* rootClass = RootClass(designer);
    return !rootClass || rootClass->IsControl;
}

std::string CustomModuleName(const Ref<IDesigner>& designer) {
    std::string name = DesignerName(designer);
    // A custom module's name takes precedence over ":nonvisual", so a root without controls that
    // has a module is recorded under the module.
    if (const std::string module = RootCustomModule(designer); !module.empty())
        return Concat({name, ":", module});
    return DesignerShowsControls(designer) ? name : name + ":nonvisual";
}

bool DesignerAcceptsClass(const Ref<IDesigner>& designer, const TClassDescription& componentClass) {
    if (!designer || componentClass.IsRoot)
        return false;
    if (componentClass.IsControl && !DesignerShowsControls(designer))
        return false;
    // Without a custom module the designer is not asked at all, and the two tests above decide
    // alone.
    if (RootCustomModule(designer).empty())
        return true;
    // The root's custom module refuses a class by saying why; the palette only needs to know that it does.
    try {
        designer->ValidateComponent(componentClass.Name);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace pellam
