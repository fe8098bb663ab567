#pragma once

#include "base/Object.h"

namespace pellam {

/// Puts the form designer in the background whenever a code editor takes the focus, so that the Edit menu, the
/// inspector and the palette follow the user into the code.
class TDesignerDeactivater : public virtual TObject {
protected:
    void AfterConstruction() override;
    void BeforeDestruction() override;

private:
    void EditorFocused();
};

/// The one watcher, for the life of the application; made when the main form exists.
TDesignerDeactivater* CreateDesignerWatcher();
void FreeDesignerWatcher();

}  // namespace pellam
