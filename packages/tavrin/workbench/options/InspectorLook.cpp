/*
 * Gathers the object inspector's colours and switches from the environment options into one
 * struct, so that a caller gets them all in a single call.
 */
#include "tavrin/workbench/options/InspectorLook.h"

#include "tavrin/workbench/options/EnvironmentOptions.h"

namespace tavrin {

TInspectorLook ObjectInspectorLook() {
    const auto& options = EnvironmentOptions();
    // Nothing is kept between calls: the options are read afresh, so a changed colour shows only
    // in a look fetched afterwards. Designated initializers must follow the order in which the
    // struct declares its members.
    return {.Background = options.ObjInspBackgroundColor.Value(),
            .Name = options.ObjInspNameColor.Value(),
            .Value = options.ObjInspValueColor.Value(),
            .Category = options.ObjInspCategoryColor.Value(),
            .ReadOnly = options.ObjInspReadonlyColor.Value(),
            .NonDefault = options.ObjInspNonDefaultColor.Value(),
            .EditBackground = options.ObjInspEditBackgroundColor.Value(),
            .EditValue = options.ObjInspEditValueColor.Value(),
            .Highlight = options.ObjInspHighlightColor.Value(),
            .HighlightFont = options.ObjInspHighlightFontColor.Value(),
            .Gutter = options.ObjInspGutterColor.Value(),
            .GutterEdge = options.ObjInspGutterEdgeColor.Value(),
            .ShowGutter = options.ObjInspShowGutter.Value(),
            .BoldNonDefault = options.ObjInspBoldNonDefault.Value()};
}

}  // namespace tavrin
