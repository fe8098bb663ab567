#pragma once

#include <vector>

#include "caddow/ActnManModel.h"
#include "ui/Forms.h"

class QTreeWidget;

namespace caddow {

/// Asks which standard actions to make: the design library's action classes under their categories, several at once.
class TNewStdActionDlg : public TDialog {
public:
    explicit TNewStdActionDlg(const std::vector<TStandardAction>& actions);

    /// The chosen classes, in the tree's order, each with the category it stands under.
    std::vector<TStandardAction> Chosen() const;
    QTreeWidget& Tree() const { return *FTree; }

private:
    QTreeWidget* FTree;
};

}  // namespace caddow
