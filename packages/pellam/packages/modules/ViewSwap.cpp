#include "pellam/packages/modules/ViewSwap.h"

#include <memory>
#include <regex>
#include <utility>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Threads.h"
#include "base/forms/FormStreams.h"
#include "base/forms/FormTree.h"
#include "edit-engine/EditorBuffer.h"
#include "edit-engine/View.h"
#include "pellam/packages/modules/AncestorForms.h"
#include "pellam/packages/modules/FormFile.h"
#include "pellam/packages/modules/FormOpening.h"
#include "pellam/packages/modules/TextViewSources.h"
#include "plugin-api/Creators.h"
#include "plugin-api/FileFilter.h"
#include "plugin-api/Personalities.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorViewFiles.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/projects/code/Updaters.h"
#include "tavrin/projects/documents/DocModule.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleHandlers.h"
#include "tavrin/projects/documents/ModuleIntf.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/files/EditorStream.h"
#include "tavrin/services/files/ReadAhead.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/modules/Creators.h"
#include "tavrin/services/modules/MemoryFiles.h"
#include "ui/Dialogs.h"

namespace pellam {
namespace {

constexpr char DefaultFormExt[] = "sfm";
/// From this size of its stream on, a form's text is written on a thread of its own, behind progress: writing the
/// text of a larger one takes longer than the window may wait.
constexpr size_t TextWrittenAheadSize = size_t{1} << 20;

/// Makes a module again when a form and its text change places: from the form, the module of its text with the
/// unit's sources along in memory; from the text, the unit with its form. Everything it hands over exists already.
class TSwapViewsCreator : public IDsnModuleCreator,
                          public IExtendedSourceCreator,
                          public IDesignViewCreator,
                          public IAdditionalFilesCreator,
                          public IOTAModuleCreator {
public:
    struct TContents {
        Ref<IFile> Source, InterfaceSource, Form;
        std::vector<TViewData> DesignViews;
        std::vector<Ref<IFile>> AdditionalFiles;
        /// Of the form class's ancestor, without its "T": "Form", "Frame", "Form1".
        std::string AncestorName;
        std::string FormName;
        std::string FileSystem;
        bool Unnamed = false;
    };

    explicit TSwapViewsCreator(TContents contents) : F(std::move(contents)) {}

    // ISourceCreator, IModuleCreator
    Ref<IFile> GetSource() override { return F.Source; }
    bool GetExisting() override { return true; }
    bool GetShowSource() override { return false; }
    bool GetIncludeInProject() override { return false; }
    std::string GetAncestorName() override { return F.AncestorName; }
    Ref<IFile> GetInterfaceSource() override { return F.InterfaceSource; }
    Ref<IFile> GetForm() override { return F.Form; }
    std::string GetFormName() override { return F.FormName; }
    bool GetShowForm() override { return false; }
    Ref<IFile> GetExtraSource() override { return {}; }

    // IExtendedSourceCreator
    std::string GetFileSystem() override { return F.FileSystem; }
    bool GetUnNamed() override { return F.Unnamed; }
    bool GetUnnamed() override { return F.Unnamed; }

    std::vector<TViewData> GetDesignViews() override { return F.DesignViews; }
    std::vector<Ref<IFile>> GetAdditionalFiles() override { return F.AdditionalFiles; }

private:
    TContents F;
};

/// A buffer's text as it stands, with its name, its age and the filter that saving it must pass.
Ref<IFileAge> TextOf(TEditBuffer& buffer) {
    return StringToFileAge(buffer.FileName(), buffer.GetText(), buffer.GetEditorFileDate(),
                           buffer.FileSystem().GetFilter());
}

/// The filter that handles a form file's bytes, judged by their start; null when there are no filters.
Ref<IOTAFileFilter> FormFilter(const std::string& formFile, std::string_view bytes) {
    const auto filters = Service<IOTAFileFilterServices>();
    TMemoryStream start{std::string(bytes.substr(0, 256))};
    return filters ? filters->GetFilterHandler(formFile, start) : nullptr;
}

/// A file as it is on disk, dated as the file system dates it; null when it is not there.
Ref<IFileAge> StoredFile(TVirtualFileSystem& fileSystem, const std::string& fileName) {
    if (!fileSystem.FileExists(fileName))
        return {};
    return StringToFileAge(fileName, ReadFile(fileName), fileSystem.FileAge(fileName), Filtered);
}

/// "Form1" of "object Form1: TForm1" or "inherited Form1: TForm1"; empty when the text does not start so.
std::string RootNameOfText(std::string_view text) {
    try {
        return tessel::forms::ReadFormHeader(text).Name;
    } catch (const EFormError&) {
        return {};  // turning the text into the form says why
    }
}

/// The ancestor that the unit declares for the form class: "TForm" of "TForm1 = class(TForm)".
std::string AncestorInSource(std::string_view source, std::string_view formName) {
    const std::regex declaration(Concat({R"(\bT)", formName, R"(\s*=\s*class\s*\(\s*([A-Za-z_][\w.]*))"}),
                                 std::regex::icase);
    std::match_results<std::string_view::const_iterator> match;
    return std::regex_search(source.begin(), source.end(), match, declaration) ? match[1].str() : "TForm";
}

/// Attaches the old buffer's pages to the new one; with `firstOnly` the later ones are closed instead.
void MoveViews(TEditBuffer& from, TEditBuffer& to, bool firstOnly) {
    bool first = true;
    while (!from.Views().empty()) {
        TEditView* view = from.Views().front();
        if (first || !firstOnly)
            view->SetEditBuffer(&to);
        else
            view->TryCloseView();
        // A page that refused to go would stay on the old buffer for ever.
        if (!from.Views().empty() && from.Views().front() == view)
            view->SetEditBuffer(&to);
        first = false;
    }
}

void CarryModifiedState(TSourceModule& from, TSourceModule& to) {
    to.IsUnnamed = from.IsUnnamed;
    to.IsDiscardable = from.IsDiscardable;
    if (from.GetModified()) {
        to.Modified();
        for (TEditBuffer* buffer : to.GetSourceBuffers()) {
            buffer->MarkModified();
            buffer->UpdateViews(true);
        }
    } else {
        to.SetIsModified(false);
    }
}

/// Frees the module that a swap made before it failed. The module that it was to replace still holds the unit, so
/// the unit stays in its projects even if it was never saved.
void Discard(const TWeak<TDocModule>& made) {
    if (!made)
        return;
    made->CantRemove = true;
    made->Free();
}

void CheckFileDates(TSourceModule& module) {
    if (module.IsUnnamed)
        return;
    for (TEditBuffer* buffer : module.GetSourceBuffers())
        buffer->CheckFileDate();
}

}  // namespace

std::string TViewSwap::GetDesignerExt() const {
    if (FHost.Designer)
        return FHost.Designer->GetFormExtension();
    const std::string ext = FHost.Module ? ExtractFileExt(FHost.Module->GetFileName()) : std::string();
    for (const std::string& extension : DesignerExtensions())
        if (ext.size() > 1 && SameText(extension, std::string_view(ext).substr(1)))
            return extension;
    return DefaultFormExt;
}

bool TViewSwap::GetUnitSourceExists(std::string& ext) const {
    TVirtualFileSystem& fileSystem = *FHost.Module->GetFileSystem();
    const std::string fileName = FHost.Module->GetFileName();
    const auto project = Supports<ICustomProject>(ActiveProjectModule());
    const auto trait =
        project ? PersonalityServices()->FindTrait<IExtensionsTrait>(project->GetPersonality()) : nullptr;
    if (trait && !trait->UnitSourceExt().empty()) {
        ext = trait->UnitSourceExt();
        return fileSystem.FileExists(ChangeFileExt(fileName, ext));
    }
    for (const std::string& personality : PersonalityServices()->GetPersonalities())
        if (const auto each = PersonalityServices()->FindTrait<IExtensionsTrait>(personality)) {
            ext = each->UnitSourceExt();
            if (!ext.empty() && fileSystem.FileExists(ChangeFileExt(fileName, ext)))
                return true;
        }
    // A Pascal unit is looked for in any case.
    ext = ".pas";
    return fileSystem.FileExists(ChangeFileExt(fileName, ext));
}

// Swapping

bool TViewSwap::CanSwapViews() const {
    if (!FHost.TextView.Empty())
        return true;
    if (FHost.Root && FHost.Designer)
        return true;
    return FHost.Module && IsFormFileByItself(FHost.Module->GetFileName()) &&
           SameText(ExtractFileExt(FHost.Module->GetFileName()), Concat({".", GetDesignerExt()})) &&
           GetUnitSourceExists();
}

bool TViewSwap::SwapSourceFormView() {
    TSourceModule* old = FHost.Module.Get();
    if (!old)
        return false;
    if (!old->Release().CanFree()) {
        MessageDlg(Format(LinkedModulesError, old->GetFileName(), "close"), TMsgDlgType::Information, Ok);
        return false;
    }
    // A save on its way to the disk shows the unit as modified until its files are there, and the swap would carry
    // that over, with the file dates of before: the views change places once the save has ended, the window going on
    // meanwhile, and a second request meanwhile is the same one.
    if (old->Saves().AnyOnItsWay()) {
        if (!std::exchange(FWaitingForTheSave, true))
            old->Saves().WhenSettled([module = TWeak<TSourceModule>(old), swapOf = FHost.SwapOf](bool) {
                Post(nullptr, [module, swapOf] {
                    TSourceModule* now = module.Get();
                    TViewSwap* swap = now ? swapOf(now) : nullptr;
                    if (!swap || !std::exchange(swap->FWaitingForTheSave, false))
                        return;
                    if (const auto views = Supports<IEditModule>(now))
                        views->SwapSourceFormView();
                });
            });
        return true;
    }
    if (!FHost.TextView.Empty())
        return SwapToFormAhead();
    if (IsFormFileByItself(old->GetFileName()))
        return ReplaceModule([this] {
            ReadUnitSources();
            TDocModule* made = SwapToForm();
            FHost.TextView.Sources.clear();
            return made;
        });
    return FHost.Root && SwapToText();
}

bool TViewSwap::ReplaceModule(const std::function<TDocModule*()>& make) {
    TSourceModule& old = *FHost.Module;
    TWeak<TDocModule> made;
    {
        // So that the new module does not find this one by its file names. Should the swap fail before there is a
        // new module, this one is back in the list as it was, and the error goes on.
        TModuleListAbsence absence(old);
        made = make();
    }
    // A text that made no form freed its module: this one stays, with what was edited in it.
    if (!made)
        return false;
    if (old.IsUnnamed)
        old.CantRemove = true;
    old.Close(false);
    return true;
}

void TViewSwap::ReadUnitSources() {
    std::string ext;
    if (!GetUnitSourceExists(ext))
        throw EModuleError(Format("The unit of %s cannot be found", FHost.Module->GetFileName()));
    TVirtualFileSystem& fileSystem = *FHost.Module->GetFileSystem();
    const std::string unitFile = ChangeFileExt(FHost.Module->GetFileName(), ext);
    FHost.TextView.Sources = {StoredFile(fileSystem, unitFile)};
    const std::string intfExt = UnitIntfExt();
    FHost.TextView.Sources.push_back(intfExt.empty() ? nullptr : StoredFile(fileSystem, ChangeFileExt(unitFile, intfExt)));
}

bool TViewSwap::SwapToText() {
    TSourceModule& old = *FHost.Module;
    FHost.UpdateSource();
    // The text keeps the stored form's own format, so that saving it writes the form file as it was.
    const std::string formFile = ChangeFileExt(old.GetMainSource()->FileName(), Concat({".", GetDesignerExt()}));
    const std::string start = FormFileStart(formFile);
    const bool storedAsText = FileExists(formFile) &&
                              TestStreamFormat(std::string_view(start).substr(0, 256)) != TStreamOriginalFormat::Binary;
    auto stream = std::make_shared<const std::string>(FHost.Root->GetStream(false));
    const bool binary = TestStreamFormat(std::string_view(*stream).substr(0, 64)) == TStreamOriginalFormat::Binary;
    if (!binary || stream->size() < TextWrittenAheadSize) {
        std::string bytes = !storedAsText ? *stream
                            : binary      ? ObjectBinaryToText(*stream)
                                          : FHost.Root->GetStream(true);
        return ReplaceModule(
            [&] { return ShowAsText(StringToFileAge(formFile, std::move(bytes), FileAge(formFile), Filtered)); });
    }

    // The text of a large form is written on a thread of its own, behind progress and Cancel; the form is shown as
    // text once it is whole, if it is still there to be. It passes the filter that the stored bytes would pass,
    // which saving passes again: the text's own for a form stored as text, else the binary form's.
    auto text = std::make_shared<std::string>();
    WorkThenGoOn(
        Format("Converting %s to text", ExtractFileName(formFile)),
        [stream, text](const TWorkProgress& progress) mutable {
            *text = ObjectBinaryToText(*stream, [&](size_t read) {
                return progress(static_cast<double>(read) / static_cast<double>(stream->size()));
            });
            stream.reset();  // not held beside the text while the editor takes it in
        },
        [module = TWeak<TSourceModule>(&old), swapOf = FHost.SwapOf, root = FHost.Root.Get(), formFile,
         streamStart = stream->substr(0, 256), text, storedAsText] {
            TSourceModule* now = module.Get();
            TViewSwap* swap = now ? swapOf(now) : nullptr;
            if (!swap || swap->FHost.Root.Get() != root || !swap->FHost.TextView.Empty() || !now->Release().CanFree())
                return;
            const Ref<IOTAFileFilter> filter =
                FormFilter(formFile, storedAsText ? std::string_view(*text) : streamStart);
            auto form = StringToFileAge(formFile, std::move(*text), FileAge(formFile), filter);
            swap->ReplaceModule([&] { return swap->ShowAsText(form); });
        });
    return true;
}

TDocModule* TViewSwap::ShowAsText(const Ref<IFileAge>& form) {
    TSourceModule& old = *FHost.Module;
    TEditBuffer* main = old.GetMainSource();
    const std::string formFile = form->GetName();

    TSwapViewsCreator::TContents contents{
        .Source = form, .FileSystem = old.GetFileSystemId(), .Unnamed = old.IsUnnamed};
    TWeak<TDocModule> made = NewModule<TSourceModule>(New<TSwapViewsCreator>(std::move(contents)), nullptr);
    auto* textModule = dynamic_cast<TSourceModule*>(made.Get());
    TViewSwap* text = FHost.SwapOf(textModule);
    if (!textModule || !text) {
        Discard(made);
        throw EModuleError(Format("The form of %s cannot be shown as text", old.GetFileName()));
    }

    // The unit's sources travel along, first the unit, then its interface, then the rest.
    TTextViewSources& travelling = text->FHost.TextView;
    travelling.FormName = FHost.Root->GetName();
    text->FHost.AncestorClassName = FHost.Root->GetAncestorClassName();
    TEditBuffer* interfaceBuffer = old.GetInterfaceSource();
    travelling.Sources = {TextOf(*main), interfaceBuffer ? TextOf(*interfaceBuffer) : nullptr};
    for (TEditBuffer* buffer : old.GetSourceBuffers())
        if (buffer != main && buffer != interfaceBuffer && !SameFileName(buffer->FileName(), formFile))
            travelling.Sources.push_back(TextOf(*buffer));

    if (const auto updater = Supports<IModuleUpdater>(&old))
        for (const std::string& fileName : updater->GetAdditionalFiles())
            if (TEditBuffer* buffer = old.GetEditorBuffer(fileName); buffer && !SameFileName(fileName, formFile))
                travelling.AdditionalFiles.push_back(TextOf(*buffer));
    const Ref<IInterface> oldIntf = old.GetModuleIntf();
    for (const auto& subView : RegisteredEditorSubViews())
        if (const auto view = Supports<IFileCustomEditorView>(subView); view && subView->Handles(oldIntf))
            if (const TDatedStream data = view->GetViewData(oldIntf); data.Stream)
                travelling.DesignViews.push_back(
                    {view->GetViewIdentifier(),
                     New<TStreamFileAge>(view->GetViewFileName(oldIntf), data.Stream, data.ModifyTime)});

    MoveViews(*main, *textModule->GetMainSource(), false);
    CarryModifiedState(old, *textModule);
    CheckFileDates(*textModule);
    textModule->Show();
    return textModule;
}

bool TViewSwap::SwapToFormAhead() {
    TEditBuffer* main = FHost.Module->GetMainSource();
    // The text's pieces as they stand are joined by the worker: joined here, a text of megabytes held the window.
    std::optional<TTextSnapshot> pieces = main->TextSnapshot();
    if ((pieces ? pieces->Size : main->GetEditorFileSize()) < int64_t(TextWrittenAheadSize))
        return ReplaceModule([this] { return SwapToForm(); });
    auto text = std::make_shared<std::string>(pieces ? std::string() : main->GetText());
    // Whether the text changed meanwhile is told by its revision: comparing the text itself took a fresh copy of it.
    const uint64_t revision = main->GetEkView().Editor->Revision();

    // The form is made on the main thread from its stream, which a worker makes of the text; what the text says
    // wrong is said as the form's making says it.
    auto stream = std::make_shared<std::string>();
    auto error = std::make_shared<std::string>();
    WorkThenGoOn(
        Format("Converting %s to a form", ExtractFileName(main->FileName())),
        [pieces = std::move(pieces), text, stream, error](const TWorkProgress& progress) mutable {
            if (pieces) {
                text->reserve(size_t(pieces->Size));
                pieces->Write([&](std::string_view bytes) { text->append(bytes); });
                pieces.reset();  // not held beside the joined text
            }
            try {
                *stream = ObjectTextToBinary(*text, [&](size_t read) {
                    return progress(static_cast<double>(read) / static_cast<double>(text->size()));
                });
            } catch (const EAbort&) {
                throw;
            } catch (const Exception& failure) {
                *error = failure.Message();
            }
        },
        [module = TWeak<TSourceModule>(FHost.Module.Get()), swapOf = FHost.SwapOf, main, revision, text, stream,
         error] {
            TSourceModule* now = module.Get();
            TViewSwap* swap = now ? swapOf(now) : nullptr;
            if (!swap || swap->FHost.TextView.Empty() || !now->Release().CanFree())
                return;
            // A text changed meanwhile is read as it stands.
            TEditBuffer* source = now->GetMainSource();
            const bool unchanged = source == main && source->GetEkView().Editor->Revision() == revision;
            if (unchanged && !error->empty()) {
                ShowError(Format("Error creating form: %s.", *error));
                return;
            }
            // The worker is done with the text: an unchanged one goes on to the form as it is, not copied again.
            swap->ReplaceModule([&] {
                return unchanged ? swap->SwapToForm(std::move(*stream), std::move(*text)) : swap->SwapToForm();
            });
        });
    return true;
}

TDocModule* TViewSwap::SwapToForm(std::optional<std::string> stream, std::optional<std::string> textRead) {
    TSourceModule& textModule = *FHost.Module;
    TEditBuffer* main = textModule.GetMainSource();
    std::string text = textRead ? std::move(*textRead) : main->GetText();
    const bool streamed = stream.has_value();
    const std::string formName = FHost.TextView.FormName.empty() ? RootNameOfText(text) : FHost.TextView.FormName;
    const Ref<IFileAge>& unit = FHost.TextView.Sources.front();
    std::string ancestor = FHost.AncestorClassName;
    if (ancestor.empty() && unit) {
        unit->Reset();
        ancestor = AncestorInSource(FileToString(unit), formName);
    }
    FHost.TextView.Rewind();

    TSwapViewsCreator::TContents contents{
        .Source = unit,
        .InterfaceSource = FHost.TextView.Sources.size() > 1 ? FHost.TextView.Sources[1] : nullptr,
        // A form made of its stream reads the text no more here.
        .Form = StringToFileAge(main->FileName(), streamed ? std::move(text) : text, main->GetEditorFileDate(),
                                main->FileSystem().GetFilter()),
        .AncestorName = WithoutClassPrefix(ancestor),
        .FormName = formName,
        .FileSystem = textModule.GetFileSystemId(),
        .Unnamed = textModule.IsUnnamed};
    for (const auto& [identifier, data] : FHost.TextView.DesignViews)
        contents.DesignViews.push_back({identifier, data});
    for (const auto& file : FHost.TextView.AdditionalFiles)
        contents.AdditionalFiles.push_back(file);
    // Whatever becomes of this attempt, the next one reads everything from its start.
    TFinally rewind([&] { FHost.TextView.Rewind(); });

    // The new module's form reads the stream in place of the text, once; a form that was not ready to read it
    // then reads it here.
    const std::string formFile = main->FileName();
    if (stream)
        SetFormStreamAhead(formFile, std::move(*stream));
    TFinally untaken([&] { TakeFormStreamAhead(formFile); });
    TWeak<TDocModule> made = NewModule<TSourceModule>(New<TSwapViewsCreator>(std::move(contents)), nullptr);
    stream = TakeFormStreamAhead(formFile);
    auto* unitModule = dynamic_cast<TSourceModule*>(made.Get());
    TViewSwap* formView = FHost.SwapOf(unitModule);
    bool formed = false;
    if (formView && formView->FHost.Root)
        try {
            if (!streamed || stream)
                formView->FHost.Root->SetStream(stream ? std::string_view(*stream) : std::string_view(text));
            formed = true;
        } catch (const Exception& error) {
            ShowError(Format("Error creating form: %s.", error.Message()));
        }
    if (!formed) {
        Discard(made);
        return nullptr;
    }

    FHost.TextView.Clear();
    MoveViews(*main, *unitModule->GetMainSource(), EnvironmentOptions().InternalEmbeddedDesigner.Value());
    CarryModifiedState(textModule, *unitModule);
    if (!unitModule->IsUnnamed) {
        formView->FHost.FormFile.Record(formView->FHost.Root.Get());
        CheckFileDates(*unitModule);
    }
    unitModule->Show();
    return unitModule;
}

}  // namespace pellam
