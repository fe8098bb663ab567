/*
 * Builds the colours and switches of an inspector list from the environment options. Nothing is
 * cached here, so changed options show only in a look that is fetched again.
 */
#include "tavrin/editor-core/options/InspectorLook.h"

#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace tavrin {

TInspectorLook ObjectInspectorLook() {
    const auto& options = EnvironmentOptions();
    // C++ accepts designated initialisers only in the order in which the fields are declared, so a
    // new field goes in at its declared position.
    return {.Background = options.ObjInspBackgroundColor.GetColor(),
            .Name = options.ObjInspNameColor.GetColor(),
            .Value = options.ObjInspValueColor.GetColor(),
            .Category = options.ObjInspCategoryColor.GetColor(),
            .ReadOnly = options.ObjInspReadonlyColor.GetColor(),
            .NonDefault = options.ObjInspNonDefaultColor.GetColor(),
            .EditBackground = options.ObjInspEditBackgroundColor.GetColor(),
            .EditValue = options.ObjInspEditValueColor.GetColor(),
            .Highlight = options.ObjInspHighlightColor.GetColor(),
            .HighlightFont = options.ObjInspHighlightFontColor.GetColor(),
            .Gutter = options.ObjInspGutterColor.GetColor(),
            .GutterEdge = options.ObjInspGutterEdgeColor.GetColor(),
            .ShowGutter = options.ObjInspShowGutter.Value(),
            .BoldNonDefault = options.ObjInspBoldNonDefault.Value()};
}

}  // namespace tavrin
