#pragma once

#include "base/FlagSet.h"

inline namespace dravel {

/// How a form stands in the designer. The bits are stored in desktops and in the reopen list.
enum class TDesignerFlag { Visible, Iconic, Zoomed };
using TDesignerState = TFlagSet<TDesignerFlag>;

enum class TShowState { Normal, Minimized, Maximized };

constexpr TShowState ShowStateOf(TDesignerState state) {
    if (state.Has(TDesignerFlag::Iconic))
        return TShowState::Minimized;
    return state.Has(TDesignerFlag::Zoomed) ? TShowState::Maximized : TShowState::Normal;
}

}  // namespace dravel
