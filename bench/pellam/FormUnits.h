#pragma once

#include "base/Environment.h"
#include "base/Files.h"
#include "form-designer/DesignEnvironment.h"
#include "pellam/packages/modules/SarvikModule.h"
#include "pellam/personality/registration/PasUpdaters.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/FileFilters.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "tests/support/DesignLibrary.h"
#include "tests/support/Gui.h"
#include "tests/support/StandardPackage.h"
#include "tests/support/Undo.h"

namespace pellam::bench {

/// The IDE's services that open a Pascal unit with its form on a design surface, over the design library of Tessel's
/// own components, in a home and settings of their own; the units go into a temporary folder. All of it goes again at
/// the end, the modules while their designer is still there.
class TFormUnits {
public:
    TFormUnits() {
        InitAppIniFile();
        InitPersonalityServices();
        InitFileFilters();
        InitDirectoryServices();
        InitHighlightMgr();
        InitEditorBuffers();
        InitEditViews();
        InitSourceModule();
        RegisterPascalUpdaters<TPascalUpdaters>();
        InitSarvikModule();
        designer::InstallFormDesigner(Folder / "design", {StandardPackageUnit()}, FpcDesignLibrary());
        WaitForDesignLibrary();
    }
    ~TFormUnits() {
        DoneDocModules();
        designer::UninstallFormDesigner();
        DoneSarvikModule();
        UnRegisterPascalUpdaters(TInterfaceId::Of<TPascalUpdaters>());
        DoneDirectoryServices();
        DoneHighlightMgr();
        DoneFileFilters();
        DonePersonalityServices();
    }
    TFormUnits(const TFormUnits&) = delete;
    TFormUnits& operator=(const TFormUnits&) = delete;

private:
    /// The application comes before the home of its own, offscreen as on a machine without a display.
    const bool Application = (SetProcessEnvironmentVariable("QT_QPA_PLATFORM", "offscreen"), NeedApplication(), true);
    const THomeOfItsOwn Home;
    const TScopedUserSettings Settings;

public:
    const TTempDirectory Folder;
};

}  // namespace pellam::bench
