#pragma once

#include "form-designer/sprigs/Sprigs.h"

/// The structure of an action bar: its client items stand below it in their order, one row each. The designer
/// selects components only, so choosing an item's row selects the bar and gives the item the keys, as a click on the
/// item on the form does.
namespace caddow {

class TActionBarSprig : public TComponentSprig {
public:
    using TComponentSprig::TComponentSprig;
    bool SortsChildren() const override { return false; }
    void FigureChildren() override;
};

void RegisterActionBandSprigs();

}  // namespace caddow
