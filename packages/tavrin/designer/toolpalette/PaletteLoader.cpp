#include "tavrin/designer/toolpalette/PaletteLoader.h"

#include "controls/CategoryButtons.h"
#include "tavrin/designer/toolpalette/ColorSaver.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "ui/QtText.h"

namespace tavrin {

bool TPaletteLoader::Collapsed(const std::string& caption) const {
    // Until the user opened one, auto-collapse leaves the categories as they were stored.
    if (FAutoCollapse && !FLastUnCollapsedCategory.empty())
        return caption != FLastUnCollapsedCategory;
    return FCollapsedCats->Contains(caption);
}

void TPaletteLoader::ColorCategory(TButtonCategory& category) {
    const TColorSavingItem* color = FCategoryColors.FindColorFromName(category.Caption);
    if (!color) {
        color = FCategoryColors.NextColor(category.Caption);
        if (color)
            FCategoryColors.SaveOptions();
    }
    auto& options = EnvironmentOptions();
    category.Color = ToQColor(color ? color->BaseColor : options.ToolPaletteCategoryColor.GetColor());
    category.GradientColor =
        ToQColor(color ? color->GradientColor : options.ToolPaletteCategoryGradientColor.GetColor());
    category.TextColor = ToQColor(color ? color->TextColor : options.ToolPaletteCategoryTextColor.GetColor());
}

TButtonCategory& TPaletteLoader::CategoryOf(const Ref<IOTAPaletteGroup>& group, int groupIndex) {
    const std::string caption = group->GetName();
    // A group that the layout had before may have no category yet: it is made as a new one would be, at the end.
    if (TButtonCategory* category = FPalette.FindCategory(caption))
        return *category;
    TButtonCategory* category = FPalette.AddCategory(caption, group, groupIndex);
    if (FCollapsedCats)
        category->Collapsed = Collapsed(caption);
    ColorCategory(*category);
    return *category;
}

TButtonItem* TPaletteLoader::ItemAdded(const Ref<IOTAPaletteGroup>& group, const Ref<IOTABasePaletteItem>& item,
                                       int groupIndex, int itemIndex) {
    return FPalette.AddButton(CategoryOf(group, groupIndex), item->GetName(), item->GetHintText(), item, itemIndex);
}

}  // namespace tavrin
