#include "tavrin/build/configurations/NamedOptionSet.h"
#include "tavrin/build/option-dialog/ProjOptDlg.h"

namespace tavrin {

// The configurations stand below the dialog that edits them: an option set's edit is defined here, beside the
// dialog, so that the option set itself knows no window.
void TNamedOptionSet::EditConfiguration(const Ref<IBuildConfiguration>&) {
    Edit([this] { return EditOptionSetValues(this); });
}

}  // namespace tavrin
