#include "pellam/packages/modules/FollowingForm.h"

#include "base/Paths.h"
#include "pellam/packages/designer/FormDesignEnvironment.h"
#include "pellam/packages/modules/FormFile.h"
#include "pellam/packages/modules/FormOpening.h"
#include "pellam/source-model/managers/PascalCodeManager.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/insight/CreateUpdaters.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/files/ReadAhead.h"

namespace pellam {

TStrings FormsOfUnit(std::string_view fileName) {
    TStrings forms;
    if (IsPascalUnitFile(fileName))
        for (const std::string& extension : DesignerExtensions())
            forms.push_back(ChangeFileExt(fileName, "." + extension));
    return forms;
}

bool TFollowingForm::Defer(const TCreatorViews& creator) {
    TEditBuffer* source = FHost.SourceBuffer.Get();
    if (creator.Any || !source || !FHost.Updater || !OpensCodeFirst() || tavrin::FormDesignerMapped())
        return false;
    const std::string sourceName = source->FileName();
    const std::string extension = FHost.Updater->HasForm(DesignerExtensions());
    if (extension.empty() || FindDocModule(ChangeFileExt(sourceName, "." + extension)))
        return false;
    Follow(false);
    return true;
}

bool TFollowingForm::Request() {
    if (!FOffered || FHost.Root)
        return false;
    Follow(true);
    return true;
}

void TFollowingForm::Follow(bool show) {
    TEditBuffer* source = FHost.SourceBuffer.Get();
    if (FPending || !source)
        return;
    FPending = true;
    FOffered = false;
    LoadFormDesignerThen(
        [owner = TWeak<const TObject>(&FHost.Owner), this, sourceName = source->FileName(), show] {
            // A large form is read and converted behind the progress window, as it is for a unit opened with its
            // form; after Cancel, or where it cannot be read, the unit stays as code and offers its form again.
            if (owner.Get())
                ReadAheadThenOpen(
                    {sourceName},
                    [owner, this, show] {
                        if (owner.Get())
                            Open(show);
                    },
                    [owner, this] {
                        if (owner.Get())
                            Offer();
                    });
        },
        &FHost.Owner);
}

void TFollowingForm::Offer() {
    FPending = false;
    FOffered = true;
    // The Design tab joins the unit's pages, and reads the form when chosen; one chosen already gives way to the code.
    FHost.ShowCode();
    if (TEditBuffer* source = FHost.SourceBuffer.Get())
        source->UpdateEditorViews();
}

void TFollowingForm::Open(bool show) {
    FPending = false;
    FOffered = false;
    FHost.FormChecked = true;
    TSourceModule* module = FHost.Module.Get();
    TEditBuffer* source = FHost.SourceBuffer.Get();
    if (!module || !source || !FHost.Updater)
        return;
    const std::string sourceName = source->FileName();
    const auto updaters = FindCreateUpdaters(sourceName);
    if (!updaters)
        return;
    // A form opened by itself meanwhile keeps the form, and the unit stays as code.
    for (const std::string& form : FormsOfUnit(sourceName))
        if (TDocModule* open = FindDocModule(form); open && open != module)
            return;
    // What the user typed meanwhile stays to be saved: reading a form otherwise leaves its unit unmodified.
    const bool typed = module->GetModified();
    FHost.Open(*updaters);
    FHost.FormFile.Record(FHost.Root.Get());
    if (typed && !module->GetModified())
        module->SetIsModified(true);
    if (!FHost.Root)
        return;
    // The Design tab joins the unit's pages where they show; the page that shows, its caret and the focus stay, but
    // for a form that the user asked for.
    source->UpdateEditorViews();
    if (!show)
        return;
    // A Design page that showed already, with no form on it then, is shown anew to take the form up.
    FHost.ShowCode();
    FHost.ShowDesign();
}

}  // namespace pellam
