/*
 * Opens the form that belongs to a unit and keeps the unit's updater in step with it. Open picks
 * the designer, gives way to a module that already has the form's file open, loads the form and
 * then swaps in the form's updater. Nearly all results go straight into the handler's state
 * through the references in FHost, so later steps see what earlier ones set. FollowRoot repeats
 * the naming and the updater swap when the root's name no longer matches.
 */
#include "pellam/packages/modules/UnitFormOpen.h"

#include "base/Paths.h"
#include "base/Text.h"
#include "pellam/packages/modules/FormOpening.h"
#include "pellam/packages/modules/UnitProjects.h"
#include "plugin-api/Creators.h"
#include "plugin-api/Modules.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/insight/CreateUpdaters.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/modules/Creators.h"

namespace pellam {

void TUnitFormOpen::Open(ICreateUpdaters& updaters, const TCreatorViews& creator) {
    TSourceModule& module = FHost.Module;
    TEditBuffer& source = *FHost.SourceBuffer.Get();
    const std::string sourceName = source.FileName();
    std::string formExtension;
    FHost.Designer = ChooseFormDesigner(*FHost.Updater, sourceName, formExtension);
    // For a unit Unit1.pas and the extension "dfm" this looks for an open module Unit1.dfm; one
    // that is no IEditModule does not stop the opening.
    if (!formExtension.empty())
        if (TDocModule* open = FindDocModule(ChangeFileExt(sourceName, "." + formExtension)); open && open != &module)
            if (const auto views = Supports<IEditModule>(open)) {
                // The handler leaves this module before the other module swaps its view and this
                // opening is given up.
                module.GetModuleIntf()->RemoveModuleHandler(Ref<IInterface>(&FHost.Handler));
                views->SwapSourceFormView();
                ModuleAbort();
            }
    if (const auto getter = Supports<IDesignerGetter>(creator.Any))
        getter->SetDesignerType(formExtension);
    // Done before the return for a missing designer, so that a unit opened as code gets the
    // creator's units in its uses clause too.
    if (creator.Module)
        if (const TStrings units = creator.Module->GetUnits(); !units.empty())
            FHost.Updater->EnsureUnitsUsed(units);
    if (!FHost.Designer)
        return;

    TFormLoad({.Module = module,
               .SourceBuffer = source,
               .Designed = FHost.Designed,
               .Designer = *FHost.Designer,
               .OpenFrames = FHost.OpenFrames,
               .Root = FHost.Root,
               .FormUpdater = FHost.FormUpdater,
               .AncestorClassName = FHost.AncestorClassName,
               .Loading = FHost.Loading,
               .LoadModified = FHost.LoadModified,
               .Modified = FHost.Modified})
        .Load(updaters, creator, formExtension);
    // Has to come before the updater is created: FormName is a reference that this call fills in.
    FHost.InitFormData();
    FHost.FormUpdater = updaters.CreateFormUpdater(As<IModule>(&module), FHost.FormName);
    // Without a form updater the unit's own updater stays in charge.
    if (FHost.FormUpdater)
        FHost.Updater = FHost.FormUpdater;
    if (!creator.Any && FHost.Root)
        WhenRootOpen(FHost.Root.Get(), [owner = TWeak<const TObject>(&FHost.Owner), &root = FHost.Root,
                                        &formUpdater = FHost.FormUpdater, &className = FHost.FormClassName,
                                        &buffer = FHost.SourceBuffer, this] {
            // Called by the root itself, which it outlives; the module goes with its root, and the handler's state
            // with the handler.
            if (!owner || !formUpdater || !root || !buffer)
                return;
            FollowRoot();
            // Tested again because FollowRoot may have replaced the updater with an empty one; the
            // captured reference shows the new value.
            if (formUpdater)
                ReportComponentsWithoutFields(owner.Get(), *root, *formUpdater, className, buffer->FileName());
        });
    if (creator.Tool && FHost.Root)
        creator.Tool->FormCreated(FHost.FormEditor());
    // Assigned on every opening that gets this far, so a form that is not to be the main form also
    // clears an earlier request.
    FHost.Projects.SetMainFormPending(FHost.Root && creator.Plugin && creator.Plugin->GetMainForm());
}

void TUnitFormOpen::FollowRoot() {
    // The comparison ignores case, so a root renamed from Form1 to FORM1 keeps its updater.
    if (!FHost.Root || !FHost.FormUpdater || FHost.Loading || SameText(FHost.Root->GetName(), FHost.FormName))
        return;
    const auto updaters = FHost.SourceBuffer ? FindCreateUpdaters(FHost.SourceBuffer->FileName()) : nullptr;
    if (!updaters)
        return;
    FHost.InitFormData();
    FHost.FormUpdater = updaters->CreateFormUpdater(As<IModule>(&FHost.Module), FHost.FormName);
    if (FHost.FormUpdater)
        FHost.Updater = FHost.FormUpdater;
}

}  // namespace pellam
