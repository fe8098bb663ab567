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
    FPending = true;
    LoadFormDesignerThen(
        [owner = TWeak<const TObject>(&FHost.Owner), this, sourceName] {
            // A large form is read and converted behind the progress window, as it is for a unit opened with its
            // form; after Cancel the unit stays as code.
            if (owner.Get())
                ReadAheadThenOpen({sourceName}, [owner, this] {
                    if (owner.Get())
                        Open();
                });
        },
        &FHost.Owner);
    return true;
}

void TFollowingForm::Open() {
    FPending = false;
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
    // The Design tab joins the unit's pages where they show; the page that shows, its caret and the focus stay.
    source->UpdateEditorViews();
}

}  // namespace pellam
