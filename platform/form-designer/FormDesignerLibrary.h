#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/DesignUnit.h"
#include "design-runtime/DesignRequests.h"
#include "form-designer/DesignEnvironment.h"
#include "form-designer/FormDesigner.h"
#include "form-designer/FormText.h"
#include "form-designer/properties/PropCategories.h"
#include "form-designer/sprigs/Sprigs.h"
#include "form-designer/surface/DesignSurface.h"
#include "plugin-api/DesignEditors.h"

namespace designer {

/// What the IDE's own packages reach of the form designer without linking it, so that a start that designs nothing
/// maps none of it: the library is loaded when it is first asked for, and answers this through its one exported
/// entry, `FormDesignerLibrary`. Every member is virtual, and so are the members of the designer's classes that the
/// packages call, so that no call of theirs binds to the library's code. Main thread only.
class IFormDesignerLibrary {
public:
    virtual void InstallFormDesigner(std::string cacheDirectory, std::vector<TDesignUnit> units,
                                     TDesignLibraryMaker maker) = 0;
    virtual void UninstallFormDesigner() = 0;
    /// Null until InstallFormDesigner.
    virtual TDesignEnvironment* InstalledDesignEnvironment() = 0;
    virtual void TellStalledDesignCall() = 0;
    virtual void SetBeforeDesign(std::function<void()> hook) = 0;
    virtual std::vector<Ref<TFormDesigner>> OpenDesigners() = 0;
    virtual void PrepareForm(std::string fileName, TPreparedForm form) = 0;
    virtual void TakePreparedForm(std::string_view fileName) = 0;
    /// The root's designer, when the root is one of this library's.
    virtual TFormDesigner* FormDesignerOf(IRoot* root) = 0;
    /// Asks the design library in use; throws when none is.
    virtual std::string AskDesignLibrary(std::string_view request) = 0;
    /// What the design library in use registered of its Pascal packages, empty while none is in use.
    virtual std::string DesignLibraryRegistrations() = 0;
    virtual int ServeDesignRequests(std::string topic, design::TRequestHandler handler) = 0;
    virtual void StopServingDesignRequests(int number) = 0;

    virtual void ActivateDesigner(const Ref<IDesigner>& designer) = 0;
    virtual void SetTypedOnSelection(design::TTypedOnSelection handler) = 0;
    virtual void SetSurfaceKeyHook(design::TSurfaceKeyHook hook) = 0;

    virtual TPropertyCategoryList& PropertyCategoryList() = 0;
    virtual void GetComponentProperties(const TPersistentList& selection, TPropertyKinds kinds,
                                        const Ref<IDesigner>& designer, const TGetPropProc& proc) = 0;
    virtual void GetComponentProperties(const TDesignSelection& selection, TPropertyKinds kinds,
                                        const Ref<IDesigner>& designer, const TGetPropProc& proc) = 0;
    /// The row's editor, when it is one of this library's.
    virtual TPropertyEditor* PropertyEditorOf(IProperty* row) = 0;
    /// A row of a property editor written in Pascal: each question is asked of the editor class in the design
    /// library, about each of the objects, which `references` names as the library does ("Form1.Gauge1").
    virtual Ref<IProperty> NewLibraryPropertyEditor(const TPropertyEditorSite& site, TStrings references,
                                                    std::string editorClass) = 0;

    /// The root sprigs of a window that shows the designed items as a tree, none yet.
    virtual std::unique_ptr<TRootSprigList> NewRootSprigList() = 0;
    /// Where the images of the sprig kinds start among the structure view's images (GImageOffset).
    virtual void SetStructureImageOffset(int offset) = 0;

protected:
    ~IFormDesignerLibrary() = default;
};

}  // namespace designer

/// The library's entry, looked up by this name once it is loaded.
extern "C" designer::IFormDesignerLibrary* FormDesignerLibrary();
