#pragma once

#include <optional>

#include "base/Interfaces.h"
#include "edit-engine/Types.h"

namespace tavrin {

/// What an editor control asks of its window's search bar.
struct ISearchPanel : virtual IInterface {
    /// `savedFlags` are those that the search flags had before the control chose the scope.
    virtual void ActivateSearchPane(bool incremental, qvreditu::TEdSearchFlags savedFlags) = 0;
    virtual void SearchPanelClose() = 0;
    /// Nothing hides the count.
    virtual void SetMatchCount(std::optional<int> count) = 0;
};

}  // namespace tavrin
