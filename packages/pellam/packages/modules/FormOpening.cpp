/*
 * Gathers what TFormLoad::Load needs before and while a form opens: the views of a creator, the
 * designer that fits the form's extension, the class name of a stored form and a stream handed
 * over ahead. A form read ahead is passed to the designer library under its file name, and Load
 * has the library drop what is left of it afterwards. WhenRootOpen puts off work on a root whose
 * designer still waits, and the last function compares the finished form with its unit.
 */
#include "pellam/packages/modules/FormOpening.h"

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Text.h"
#include "base/Threads.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormTree.h"
#include "form-designer/FormDesignerLibrary.h"
#include "pellam/packages/modules/AncestorForms.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "plugin-api/Personalities.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/groups/MainProjectGroup.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/ReadAhead.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

/// The IDE's creator of a new unit as the form designer asks it for the form's name and ancestor. Every other
/// question goes to the creator itself.
class TDesignerCreator : public IOTAModuleCreator {
public:
    explicit TDesignerCreator(Ref<IModuleCreator> creator) : FCreator(std::move(creator)) {}

    bool QueryDelegates(TInterfaceQuery& query) override { return query.Ask(FCreator); }
    bool GetExisting() override { return FCreator->GetExisting(); }
    std::string GetFormName() override { return FCreator->GetFormName(); }
    std::string GetAncestorName() override { return FCreator->GetAncestorName(); }
    bool GetShowForm() override { return FCreator->GetShowForm(); }
    bool GetShowSource() override { return FCreator->GetShowSource(); }

private:
    Ref<IModuleCreator> FCreator;
};

/// The class of the root of a large form whose binary stream was made while its file was read ahead, and which the
/// designer then takes as it stands; empty when there is none. Throws what the reading of the form met.
std::string PrepareReadAheadForm(const std::string& fileName) {
    auto read = TakeReadAhead(fileName, FileAge(fileName));
    if (!read || (!read->Form && !read->FormError))
        return {};
    // The error met while reading ahead surfaces here, inside the caller's try block, so Load
    // reports it like one met while loading.
    if (read->FormError)
        std::rethrow_exception(read->FormError);
    // The class name has to be taken before the form is moved into PrepareForm below.
    std::string className = FormClassName(*read->Form);
    // The format is judged from the first 256 bytes at most; a shorter file is tested whole.
    const auto format = TestStreamFormat(std::string_view(*read->Bytes).substr(0, 256));
    tavrin::FormDesigner().PrepareForm(
        fileName, {.Binary = std::move(*read->Form),
                   .IsText = format == TStreamOriginalFormat::Text || format == TStreamOriginalFormat::Utf8Text});
    return className;
}

}  // namespace

TCreatorViews::TCreatorViews(const Ref<IInterface>& creator)
    : Module(Supports<IModuleCreator>(creator)),
      Tool(Supports<IToolModuleCreator>(creator)),
      Plugin(Supports<IOTAModuleCreator>(creator)),
      Any(creator) {}

// An ISourceCreator answers first, then an IOTACreator; a creator that is neither counts as making
// something new, so Load does not clear the modified state on its account.
bool TCreatorViews::GetExisting() const {
    if (const auto source = Supports<ISourceCreator>(Any))
        return source->GetExisting();
    const auto created = Supports<IOTACreator>(Any);
    return created && created->GetExisting();
}

// A creator that is an IOTACreator goes to the designer as it is; only a bare IModuleCreator is
// wrapped, and with neither view the answer is null.
Ref<IOTACreator> TCreatorViews::ForDesigner() const {
    if (const auto own = Supports<IOTACreator>(Any))
        return own;
    return Module ? New<TDesignerCreator>(Module) : nullptr;
}

// The designers' own extensions are tried first, then those that the project's personality ties to
// a designer. In the second case formExtension names the form file, while the designer is found by
// the trait's own extension. A form may be found without a designer: formExtension is then set and
// the answer null.
Ref<IComponentDesigner> ChooseFormDesigner(IModuleUpdater& updater, const std::string& sourceName,
                                           std::string& formExtension) {
    const TStrings extensions = DesignerExtensions();
    if (extensions.empty())
        return {};
    formExtension = updater.HasForm(extensions);
    if (!formExtension.empty()) {
        const auto designers = Designers();
        return designers ? designers->Find(formExtension) : nullptr;
    }
    const auto project = MainProjectGroup().FindProjectOfFile(sourceName);
    const auto affinity =
        project ? PersonalityServices()->FindTrait<IDesignerAfinityTrait>(project->GetPersonality()) : nullptr;
    if (!affinity)
        return {};
    formExtension = updater.HasForm(affinity->GetFormExtensions());
    if (formExtension.empty())
        return nullptr;
    const auto designers = Designers();
    return designers ? designers->Find(affinity->GetDesignerExtension()) : nullptr;
}

// Only a unit on disk may use the form read ahead; when there is none, the class name comes from
// the stored file.
std::string FormClassToRead(const std::string& formFile, bool fromDisk) {
    std::string className = fromDisk ? PrepareReadAheadForm(formFile) : std::string();
    return className.empty() ? StoredRoot(formFile).ClassName : className;
}

// Blank text is answered without parsing. A root with properties alone gives false, and Load then
// applies just those; a root holding one button gives true, and the text is read whole.
bool FormTextHasObjects(std::string_view text) {
    return !TrimView(text).empty() && !forms::ReadFormText(text).Children.empty();
}

namespace {
struct TFormStreamAhead {
    std::string FormFile;
    std::string Stream;
};
// There is one slot: a second stream set before the first is taken replaces it.
std::optional<TFormStreamAhead> FormStreamAhead;
}  // namespace

void SetFormStreamAhead(std::string formFile, std::string stream) {
    FormStreamAhead = TFormStreamAhead{std::move(formFile), std::move(stream)};
}

// The file name must match exactly, letter case included. Another form's request leaves the stream
// in place, and a match empties the slot, so the stream is handed out once.
std::optional<std::string> TakeFormStreamAhead(std::string_view formFile) {
    if (!FormStreamAhead || FormStreamAhead->FormFile != formFile)
        return std::nullopt;
    std::optional<std::string> stream = std::move(FormStreamAhead->Stream);
    FormStreamAhead.reset();
    return stream;
}

// The callback may run before this returns or much later, so what it captures must allow for the
// unit having gone; Load captures a weak reference for that. Without a loaded library or a
// designer for the root, it runs at once.
void WhenRootOpen(IRoot* root, std::function<void()> then) {
    auto* library = tavrin::LoadedFormDesigner();
    if (auto* designer = library ? library->FormDesignerOf(root) : nullptr; designer && designer->Waiting())
        designer->WhenOpen(std::move(then));
    else
        then();
}

void ReportComponentsWithoutFields(const TObject* receiver, IRoot& root, IFormUpdater& form,
                                   std::string_view formClassName, std::string_view sourceFileName) {
    const auto designer = root.GetDesigner();
    if (!designer)
        return;
    TStrings missing;
    // The root, inherited components and unnamed ones are not expected to have a field in this
    // class.
    for (const auto& component : designer->GetComponents())
        if (!component->IsRoot() && !component->GetInherited() && !component->GetName().empty() &&
            !form.FindField(component->GetName()))
            missing.push_back(component->GetName());
    if (missing.empty())
        return;
    // The message is put together now, so the posted call carries only text and needs neither the
    // root nor the updater when it runs.
    Post(receiver, [message = Format("The form %s names %s %s, for which %s in %s declares no field. The unit and its "
                                     "form do not match: a field may have been removed from the unit, or the form "
                                     "saved without it.",
                                     ExtractFileName(root.GetFileName()),
                                     missing.size() == 1 ? "the component" : "the components", Join(missing, ", "),
                                     formClassName, ExtractFileName(sourceFileName))] { ShowError(message); });
}

}  // namespace pellam
