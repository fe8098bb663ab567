#include "pellam/packages/modules/FormLoad.h"

#include "base/Errors.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "form-designer/FormDesignerLibrary.h"
#include "pellam/packages/modules/AncestorForms.h"
#include "pellam/packages/modules/DesignedComponents.h"
#include "pellam/packages/modules/FormFile.h"
#include "pellam/packages/modules/FormOpening.h"
#include "plugin-api/Creators.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/insight/CreateUpdaters.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/modules/Creators.h"
#include "ui/Dialogs.h"

namespace pellam {

void CloseRoot(Ref<IRoot>& root) {
    if (const auto closing = std::exchange(root, {}))
        Guarded([&] { closing->Close(); });
}

void TFormLoad::Load(ICreateUpdaters& updaters, const TCreatorViews& creator, std::string_view formExtension) {
    TSourceModule& module = FHost.Module;
    Ref<IRoot>& root = FHost.Root;
    std::string ancestorName;
    try {
        const std::string formFile = ChangeFileExt(FHost.SourceBuffer.FileName(), Concat({".", formExtension}));
        // While it reads, the designer asks whether the form's handlers exist and what its ancestor is: the class
        // that the form file names answers for the unit until the form's own name is known.
        // Whatever the designer leaves of a form made ahead goes when it has loaded.
        TFinally unprepared([&] { tavrin::FormDesigner().TakePreparedForm(formFile); });
        const std::string stored =
            creator.Any ? std::string() : FormClassToRead(formFile, module.GetFileSystemId().empty());
        if (!stored.empty())
            FHost.FormUpdater = updaters.CreateFormUpdater(As<IModule>(&module), WithoutClassPrefix(stored));
        if (creator.Any) {
            if (creator.Module)
                ancestorName = creator.Module->GetAncestorName();
            else if (creator.Plugin)
                ancestorName = creator.Plugin->GetAncestorName();
            root = FHost.Designer.CreateRoot(&FHost.Designed, formFile, creator.ForDesigner());
            // A creator that writes the form file itself has the form made as that file says; one that leaves the
            // file to the designer says what the form starts with.
            if (root->GetDesigner()) {
                std::string text;
                if (TEditBuffer* written = TFormFile::Buffer(root.Get(), &module, &FHost.SourceBuffer))
                    text = written->GetText();
                else if (const auto file =
                             creator.Plugin ? creator.Plugin->NewFormFile(root->GetName(), ancestorName) : nullptr)
                    text = file->GetSource();
                // A form that comes with components of its own is read whole; one without them gives the root its
                // properties only. A root that waits for the design library takes them once it is made.
                if (const auto stream = TakeFormStreamAhead(formFile))
                    root->SetStream(*stream);
                else if (FormTextHasObjects(text))
                    root->SetStream(text);
                else if (!text.empty())
                    WhenRootOpen(root.Get(),
                                 [unit = TWeak<IDesignerModule>(&FHost.Designed), made = root.Get(), text] {
                                     if (unit.Get())
                                         ApplyRootProperties(*made->GetDesigner()->GetRootComponent(), text);
                                 });
            }
        } else {
            const TScopedValue loading(FHost.Loading, true);
            if (module.GetFileSystemId().empty())
                FHost.OpenFrames(formFile);
            root = FHost.Designer.LoadRoot(&FHost.Designed, formFile, module.GetFileSystemId());
        }
        if (!ancestorName.empty())
            FHost.AncestorClassName = Concat({"T", ancestorName});
        if (!creator.Any || creator.GetExisting())
            module.SetIsModified(false);
        // What reading changed at the user's word (a handler or a link let go) is there to be saved.
        if (std::exchange(FHost.LoadModified, false)) {
            FHost.Modified = true;
            module.Modified();
        }
    } catch (const EAbort&) {
        FHost.FormUpdater = nullptr;
        CloseRoot(root);
        module.SetIsModified(false);
    } catch (const Exception& error) {
        FHost.FormUpdater = nullptr;
        CloseRoot(root);
        ShowError(Format("Error creating form: %s.", error.Message()));
        module.SetIsModified(false);
    }
}

}  // namespace pellam
