#pragma once

#include "base/Interfaces.h"

inline namespace dravel {
struct IDesigner;
struct IDesignComponent;
struct IOTAAlignable;
struct IOTAScaleable;
struct IOTATabOrderable;
enum class TOTAAffect;
enum class TOTASizeAffect;
}  // namespace dravel

namespace tavrin {

/// A designer as the Align, Size and Scale dialogs see it: their codes, one axis at a time, become the designer's
/// operations on its selection.
Ref<IOTAAlignable> DesignerAlignable(const Ref<IDesigner>& designer);
Ref<IOTAScaleable> DesignerScaleable(const Ref<IDesigner>& designer);
/// The Align and the Size dialogs' choices for both axes, as one change of the designer's selection, which one Undo
/// takes back; the values count for the absolute sizes only.
void AlignSelection(IDesigner& designer, TOTAAffect horizontal, TOTAAffect vertical);
void SizeSelection(IDesigner& designer, TOTASizeAffect horizontal, int width, TOTASizeAffect vertical, int height);
/// The controls of parent, the root's when parent is null, for the Tab Order dialog. The new order reaches the
/// designer once its last place is set.
Ref<IOTATabOrderable> DesignerTabOrderable(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& parent);
/// The parent whose controls the Tab Order dialog lists: that of the first selected control, else the root.
Ref<IDesignComponent> TabOrderParent(IDesigner& designer);

}  // namespace tavrin
