/*
 * Gives packages one object through which they reach the form designer: nearly every method passes
 * its arguments straight to a free function of the same name. The object has no fields, so what
 * one call leaves for a later one lives behind those functions or in a global. Questions to the
 * design library go through the installed environment, which must exist and be ready first.
 */
#include "form-designer/FormDesignerLibrary.h"

#include "form-designer/SfmDesigner.h"
#include "form-designer/properties/PropLibrary.h"
#include "form-designer/sprigs/SprigStructure.h"

namespace designer {

namespace {

class TFormDesignerLibrary final : public IFormDesignerLibrary {
public:
    void InstallFormDesigner(std::string cacheDirectory, std::vector<TDesignUnit> units,
                             TDesignLibraryMaker maker) override {
        // The qualifier is needed: inside the class the bare name finds this method first, which
        // would call itself until the stack ran out. The `design::` and leading `::` calls below
        // follow the same rule.
        designer::InstallFormDesigner(std::move(cacheDirectory), std::move(units), std::move(maker));
    }
    void UninstallFormDesigner() override { designer::UninstallFormDesigner(); }
    TDesignEnvironment* InstalledDesignEnvironment() override { return designer::InstalledDesignEnvironment(); }
    void TellStalledDesignCall() override { designer::TellStalledDesignCall(); }
    void SetBeforeDesign(std::function<void()> hook) override { designer::SetBeforeDesign(std::move(hook)); }
    std::vector<Ref<TFormDesigner>> OpenDesigners() override { return designer::OpenDesigners(); }
    void PrepareForm(std::string fileName, TPreparedForm form) override {
        designer::PrepareForm(std::move(fileName), std::move(form));
    }
    void TakePreparedForm(std::string_view fileName) override { designer::TakePreparedForm(fileName); }
    // Null both for a null root and for a root of another class, so callers must test the result.
    TFormDesigner* FormDesignerOf(IRoot* root) override { return dynamic_cast<TFormDesigner*>(root); }
    std::string AskDesignLibrary(std::string_view request) override {
        auto* environment = designer::InstalledDesignEnvironment();
        // The null test comes first because Ready() is called through the pointer; an environment
        // that exists but is not ready also ends in the exception.
        if (!environment || !environment->Ready())
            throw EInvalidOperation("The design library that holds the package's code is not loaded");
        return environment->Runtime().Library().Request(request);
    }
    std::string DesignLibraryRegistrations() override {
        auto* environment = designer::InstalledDesignEnvironment();
        // Makes the same two tests as AskDesignLibrary but answers with an empty string instead of
        // throwing, so it can be called before anything is installed.
        return environment && environment->Ready() ? environment->Runtime().Library().Registrations() : std::string();
    }
    int ServeDesignRequests(std::string topic, design::TRequestHandler handler) override {
        return design::ServeDesignRequests(std::move(topic), std::move(handler));
    }
    void StopServingDesignRequests(int number) override { design::StopServingDesignRequests(number); }

    void ActivateDesigner(const Ref<IDesigner>& designer) override { design::ActivateDesigner(designer); }
    void SetTypedOnSelection(design::TTypedOnSelection handler) override {
        design::SetTypedOnSelection(std::move(handler));
    }
    void SetSurfaceKeyHook(design::TSurfaceKeyHook hook) override { design::SetSurfaceKeyHook(std::move(hook)); }

    TPropertyCategoryList& PropertyCategoryList() override { return ::PropertyCategoryList(); }
    void GetComponentProperties(const TPersistentList& selection, TPropertyKinds kinds, const Ref<IDesigner>& designer,
                                const TGetPropProc& proc) override {
        ::GetComponentProperties(selection, kinds, designer, proc);
    }
    void GetComponentProperties(const TDesignSelection& selection, TPropertyKinds kinds, const Ref<IDesigner>& designer,
                                const TGetPropProc& proc) override {
        ::GetComponentProperties(selection, kinds, designer, proc);
    }
    TPropertyEditor* PropertyEditorOf(IProperty* row) override { return dynamic_cast<TPropertyEditor*>(row); }
    Ref<IProperty> NewLibraryPropertyEditor(const TPropertyEditorSite& site, TStrings references,
                                            std::string editorClass) override {
        return ::NewLibraryPropertyEditor(site, std::move(references), std::move(editorClass));
    }

    // Each call makes a separate list, which the caller owns.
    std::unique_ptr<TRootSprigList> NewRootSprigList() override { return std::make_unique<TRootSprigList>(); }
    // Replaces the offset rather than adding to it: 10 and then 20 leaves 20.
    void SetStructureImageOffset(int offset) override { GImageOffset = offset; }
};

}  // namespace

}  // namespace designer

// The header's earlier declaration gives this definition its C linkage; without it the exported
// name would be mangled and the lookup by name would fail.
designer::IFormDesignerLibrary* FormDesignerLibrary() {
    // Built on the first call and shared by all later ones; callers must not delete it.
    static designer::TFormDesignerLibrary library;
    return &library;
}
