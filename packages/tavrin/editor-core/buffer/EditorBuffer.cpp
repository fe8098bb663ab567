#include "tavrin/editor-core/buffer/EditorBuffer.h"

#include <algorithm>

#include "base/Encodings.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/forms/FormStreams.h"
#include "plugin-api/DesignIntf.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/BufferAccess.h"
#include "tavrin/editor-core/buffer/BufferEvents.h"
#include "tavrin/editor-core/buffer/BufferFace.h"
#include "tavrin/editor-core/buffer/BufferList.h"
#include "tavrin/editor-core/buffer/BufferPage.h"
#include "tavrin/editor-core/buffer/EditModule.h"
#include "tavrin/editor-core/buffer/FormFilters.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/kernel/EdProcs.h"
#include "tavrin/editor-core/kernel/EdTransfer.h"
#include "tavrin/editor-core/marks/DebugMarks.h"
#include "tavrin/editor-core/marks/LineMarks.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/files/EditorStream.h"
#include "tavrin/services/files/FileFilters.h"
#include "tavrin/services/files/VirtFile.h"
#include "tavrin/services/parser/ParserThread.h"
#include "ui/Dialogs.h"

namespace tavrin {

uint8_t DefaultSyntaxLang = slPascal;
bool SaveForCompile = false;

namespace {

class TEditBufferAges : public IEditBufferAges {};

Ref<TEditBufferAges> BufferAges;
TOTAExtensionSlot BufferAgesSlot;

}  // namespace

void SendEditBufferAgeChanged(const std::string& fileName) {
    if (BufferAges)
        BufferAges->EvAgeChanged.Send(fileName);
}

void InitEditBufferAges() {
    BufferAges = New<TEditBufferAges>();
    BufferAgesSlot.Add(BufferAges);
}

void DoneEditBufferAges() {
    BufferAgesSlot.Remove();
    BufferAges = nullptr;
}

namespace {

constexpr TModifyFlags AllModifyFlags{TModifyFlag::Modified, TModifyFlag::Changed, TModifyFlag::WasModified};

std::unique_ptr<TVirtualFileSystem> MakeFileSystem(std::string_view id) {
    if (id.empty())
        return std::make_unique<TDefaultFileSystem>();
    return std::make_unique<TExternalFileSystem>(Service<IOTAModuleServices>()->FindFileSystem(id));
}

Ref<IOTAFileFilter> FilterForNewFiles() {
    const auto services = Service<IOTAFileFilterServices>();
    if (!services)
        return {};
    const auto chosen = FindFileFilter(AppIniFile().ReadString("Editor", "DefaultFileFilter", PlainUtf8FileFilterID));
    return chosen ? chosen : services->GetDefaultFilter();
}

}  // namespace

TEditBuffer::TEditBuffer(Ref<IEditModule> module, std::string_view fileName, std::string_view fileSystemId, bool load,
                         TEditBuffer* owner)
    : FModule(std::move(module)),
      FFileName(fileName),
      FFileSystem(MakeFileSystem(fileSystemId)),
      FSyntaxLang(DefaultSyntaxLang),
      FOwner(owner),
      FEditorLineMarks(std::make_unique<TEditorLineMarks>()) {
    NewEditor(FEkView);
    FEkView.Editor->EditorData = this;
    FEkView.Editor->EdModes.Set(TEdMode::FileBuffer);
    FDebugMarks = std::make_unique<TDebugMarks>(TDebugMarks::THost{
        .Text = FEkView,
        .FileName = [this]() -> const std::string& { return FFileName; },
        .IsModified = [this] { return GetIsModified(); },
        .FreezeLines = [this] { FreezeBuffer(); },
        .AnyViewsVisible = [this] { return AnyViewsVisible(); },
        .Repaint = [this](bool full) { full ? UpdateViews(true) : RefreshViews(); },
        .IsOpen = [](const std::string& fileName) { return FindEditBuffer(fileName) != nullptr; },
    });
    ApplyOptions();
    if (load)
        LoadFile();
    else
        StartEmpty();
}

TEditBuffer::~TEditBuffer() = default;

void TEditBuffer::AfterConstruction() {
    FLock->Buffer = this;
    WatchEngine();
    FDebugMarks->Reset();
    BufferList().MoveToFront(*this);
    EnvironmentOptions().EvEditorOptionsChanged.Add(this, &TEditBuffer::BufferModesChanged);
    if (FOwner) {
        FOwner->FChildren.push_back(this);
        for (IBufferPage* parent : FOwner->FPages)
            parent->ChildBufferAdded(*this);
        FOwner->UpdateEditorViews();
    }
    SendEditBufferCreated(*this);
    TrackMessagesIn(*this);
}

void TEditBuffer::BeforeDestruction() {
    {
        const std::scoped_lock engine(EkCriticalSection);
        ++BufferModificationCount;
    }
    BufferList().Remove(*this);
    EndEditingTo(true);
    // Nobody can find it any more. A thread that found it before waits at most for a read that is taking its bytes,
    // and reads nothing from now on.
    {
        const std::scoped_lock held(FLock->Mutex);
        FLock->Buffer = nullptr;
    }

    Guarded([&] { SendEditBufferDestroyed(*this); });
    if (GetIsModified())
        Guarded([&] { SendEditBufferAgeChanged(FFileName); });
    HideViews();
    for (TEditBuffer* child : FChildren)
        child->FOwner = nullptr;
    if (FOwner) {
        std::erase(FOwner->FChildren, this);
        Guarded([&] { FOwner->UpdateEditorViews(); });
    }
    FFaceClosed = true;
    if (FFace)
        FFace->Close();
    // Closed, its unsaved edits are gone, and the breakpoints stand where the file has them, those that the edits
    // deleted with their lines too.
    Guarded([&] { FDebugMarks->EditsDiscarded(); });
    FDebugMarks.reset();
    Expire();
    KillEditor(FEkView);
}

TEkView& TEditBuffer::ReversingView() {
    TEkView* found = nullptr;
    FEkView.ForEachInRing([&](TEkView& each) {
        if (&each == FReversingIn)
            found = &each;
    });
    return found ? *found : FEkView;
}

void TEditBuffer::GoOnReversingLater() {
    Post(this, [this] {
        if (!FReversingIn)
            return;
        if (!FEkView.Editor->GoOnReversing(ReversingView(),
                                           std::chrono::steady_clock::now() + FEkView.Editor->ReversalPart)) {
            // The pages show how far it has come.
            UpdateViews(false);
            return GoOnReversingLater();
        }
        FinishReversing();
        UpdateViews(false);
    });
}

void TEditBuffer::FinishReversing() {
    if (!FReversingIn)
        return;
    TEkView& view = ReversingView();
    // An edit that came meanwhile may have finished it already.
    FEkView.Editor->GoOnReversing(view, std::nullopt);
    FReversingIn = nullptr;
    FParserRests.reset();
    --FEkView.Editor->LockRefCount;
    EkEval(view, {TEdOp::FixScreenPos, TEdOp::EndMac});
    // A save or a close that ended it asks next whether the text differs from the file's.
    ReportChanges();
    for (auto& then : std::exchange(FAfterTakingBack, {}))
        Post(this, std::move(then));
    for (auto& ended : std::exchange(FEditedInParts, {}))
        Post(nullptr, [ended = std::move(ended)] { ended(nullptr); });
}

void TEditBuffer::AfterTakingBack(std::function<void()> then) {
    if (!TakingBack())
        return then();
    FAfterTakingBack.push_back(std::move(then));
}

void TEditBuffer::WatchEngine() {
    TEditorBuffer& text = *FEkView.Editor;
    text.OnChange = [this](const TTextChange& change) {
        ++BufferModificationCount;
        EvTextChange.Send(change);
    };
    text.OnReversalLeft = [this](TEkView& view) {
        ++FEkView.Editor->LockRefCount;
        FReversingIn = &view;
        if (!FParserRests)
            FParserRests = std::make_unique<TParseLock>();
        GoOnReversingLater();
    };
    text.ReversalPart = PostedCallsSlice;
    EvEndPendingEdits.Add(this, [this] {
        EndEditingTo(false);
        FinishReversing();
    });
    text.OnLoad = [this] {
        ++BufferModificationCount;
        FDebugMarks->Reset();
    };
    text.OnQueryEdit = [this](TQueryEdit edit, std::string_view inserted) {
        bool allow = true;
        EvQueryEditEvent.Send(edit, inserted, allow);
        return allow;
    };
}

// Options

void TEditBuffer::ApplyOptions() {
    TEnvironmentOptions& options = EnvironmentOptions();
    // A file inside another is named "outer->ext".
    options.MoveToOptionsForFileType(ReplaceStr(FFileName, "->", "."));
    const auto highlighters = Service<THighlightManager>();
    FSyntaxLang = highlighters ? highlighters->GetSyntaxLangFromID(options.SyntaxHighlighterID.Value()) : 0;

    const std::scoped_lock engine(EkCriticalSection);
    TEditorBuffer& text = *FEkView.Editor;
    constexpr TEdModes ownModes{TEdMode::BlockHidden, TEdMode::FileBuffer};
    text.EdModes = (options.GetEditorModes() - ownModes) | (text.EdModes & ownModes);
    text.PairTable.assign(options.GetPairTable().begin(), options.GetPairTable().end());
    text.RightMargin = options.RightMargin.Value();
    text.LeftMargin = options.VisibleGutter.Value() ? options.GutterWidth.Value() : 0;
    PreserveLineEnds = options.PreserveLineEnds.Value();
    SetUndoLimit(FEkView, options.UndoLimit.Value());
    SetTabRack(FEkView, options.GetTabRack());
    ApplyHighlighter();
}

void TEditBuffer::ApplyHighlighter() {
    SetSyntaxHilighter(FEkView, FEkView.Editor->Has(TEdMode::SyntaxHighlight) ? FSyntaxLang : uint8_t{slNone});
}

void TEditBuffer::BufferModesChanged() {
    ApplyOptions();
    UpdateViews(true);
}

void TEditBuffer::SetSyntaxLang(uint8_t language) {
    if (std::exchange(FSyntaxLang, language) == language)
        return;
    ApplyHighlighter();
    UpdateViews(true);
}

// Names

void TEditBuffer::Rename(std::string_view newName) {
    {
        const std::scoped_lock held(FLock->Mutex);
        const std::scoped_lock list(BufferList().Lock);
        const std::scoped_lock engine(EkCriticalSection);
        FOldFileName = std::exchange(FFileName, std::string(newName));
    }
    FDebugMarks->FileRenamed(FOldFileName);
    UpdateViewNumbers();
    BufferModesChanged();
}

std::string TEditBuffer::GetTabName() {
    const std::string tab = FModule ? FModule->GetModuleTab(this) : "";
    return tab.empty() ? ExtractFileName(FFileName) : tab;
}

std::string TEditBuffer::GetModuleTitle() {
    return FModule ? FModule->GetModuleTitle(this) : FFileName;
}

bool TEditBuffer::QueryIsProject() {
    return FModule && FModule->GetIsProject();
}

// The text

Ref<TEditReader> TEditBuffer::CreateReader() {
    return New<TEditReader>(FEkView);
}

Ref<TEditWriter> TEditBuffer::CreateWriter() {
    return New<TEditWriter>(*this, false);
}

Ref<TEditWriter> TEditBuffer::CreateUndoableWriter() {
    return New<TEditWriter>(*this, true);
}

Ref<TStream> TEditBuffer::OpenEditorStream(bool needUtf8Bom) {
    if (IsFormFile(FFileName))
        return New<TMemoryStream>(ObjectTextToResource(GetText()));
    return New<TEditorStream>(FEkView, needUtf8Bom);
}

TTextSnapshot TEditBuffer::RawSnapshot() {
    const std::scoped_lock engine(EkCriticalSection);
    return FEkView.Editor->Text().Snapshot();
}

std::string TEditBuffer::GetText() {
    const std::scoped_lock engine(EkCriticalSection);
    const TTextStore& text = FEkView.Editor->Text();
    return text.Bytes(0, text.Size());
}

int64_t TEditBuffer::GetEditorFileSize() {
    const std::scoped_lock engine(EkCriticalSection);
    return FEkView.Editor->Text().Size();
}

void TEditBuffer::SetText(std::string_view text) {
    TMemoryStream stream{std::string(text)};
    ReadFromStreamUTF8(stream);
    UpdateViews(true);
}

void TEditBuffer::ReadFromStreamUTF8(TStream& stream) {
    CancelViewMouseActions();
    ReadFromStream(FEkView, stream);
}

void TEditBuffer::ReadFromStreamAnsi(TStream& stream) {
    TMemoryStream converted(Decode(stream.ReadToEnd(), TEncoding::Ansi));
    ReadFromStreamUTF8(converted);
}

void TEditBuffer::WriteToStreamUTF8(TStream& stream) {
    WriteToStream(FEkView, stream, PreserveLineEnds);
}

std::optional<TTextSnapshot> TEditBuffer::TextSnapshot() {
    return tavrin::TextSnapshot(FEkView, PreserveLineEnds);
}

void TEditBuffer::WriteToStreamAnsi(TStream& stream) {
    TMemoryStream text;
    WriteToStreamUTF8(text);
    stream.Write(Encode(text.Bytes(), TEncoding::Ansi));
}

void TEditBuffer::ClearUndoBuffer() {
    tavrin::ClearUndoBuffer(FEkView);
}

void TEditBuffer::FreezeBuffer() {
    FreezeLineNumbers(FEkView);
}

// The file

void TEditBuffer::SetFileSystem(std::string_view id) {
    if (SameText(id, FFileSystem->GetIDString()))
        return;
    auto fileSystem = MakeFileSystem(id);
    fileSystem->SetFilter(FFileSystem->GetFilter());
    FFileSystem = std::move(fileSystem);
}

void TEditBuffer::StartEmpty() {
    FileAge = DiskAge = Now();
    FDiskFile.reset();
    if (!FFileSystem->GetFilter())
        FFileSystem->SetFilter(FilterForNewFiles());
}

void TEditBuffer::LoadFile() {
    // Read again over unsaved edits, the text is the file's and the breakpoints stand where the file has them.
    if (GetIsModified())
        FDebugMarks->EditsDiscarded();
    const auto stream = FFileSystem->GetFileStream(FFileName, TOpenMode::Read);
    {
        const TScopedValue writable(FEkView.Editor->LockRefCount, 0);
        CancelViewMouseActions();
        // A large file has been read ahead, behind progress, by whoever opens it, and its text made there too.
        if (auto text = stream->TakeText())
            AdoptText(FEkView, std::move(*text));
        else
            ReadFromStream(FEkView, *stream);
    }
    const TTimeStamp modified = stream->GetModifyTime();
    FileAge = DiskAge = modified != NoTime ? modified : FFileSystem->FileAge(FFileName);
    FDiskFile = DiskFileNow();
    FEkView.Editor->ModifyFlags -= AllModifyFlags;
    FSavedText = RawSnapshot();
    FDebugMarks->TextSaved();
    GetSourceEditable();
}

void TEditBuffer::ReloadFile() {
    // A Replace All under way would go on in the text read anew, from where it was in the old one.
    EvEndPendingEdits.Send();
    for (IBufferPage* page : FPages)
        page->KeepPlace();
    LoadFile();
    for (IBufferPage* page : FPages)
        page->RestorePlace();
    SendEditBufferAgeChanged(FFileName);
    UpdateViews(true);
}

std::optional<TFileSignature> TEditBuffer::DiskFileNow() const {
    return SignatureOf(FFileSystem->FileDetails(FFileName));
}

void TEditBuffer::NoteDiskAge() {
    DiskAge = FFileSystem->FileAge(FFileName);
    FDiskFile = DiskFileNow();
}

void TEditBuffer::SetDiskAge(TTimeStamp age) {
    DiskAge = age;
    FDiskFile.reset();
}

bool TEditBuffer::CheckFileDate() {
    const TTimeStamp age = FFileSystem->FileAge(FFileName);
    if (FWriteAside.Ended) {
        if (!*FWriteAside.Ended)
            return false;
        if (const TTimeStamp before = std::exchange(FWriteAside, {}).DiskAgeBefore; age == before) {
            DiskAge = before;
            FDiskFile = DiskFileNow();
            return false;
        }
        // The file that the save wrote is looked at now that it is there.
        FDiskFile.reset();
    }
    if (age == NoTime)
        return false;
    // A file of the same time is another where the file system tells of another size or file, or where only its
    // change time moved and its bytes are no longer the text last read or written.
    const std::optional<TFileSignature> file = DiskFileNow();
    const bool changed =
        std::exchange(DiskAge, age) != age || AnotherFile(FDiskFile, file, [this] { return FileHoldsSavedText(); });
    FDiskFile = file;
    return changed;
}

std::optional<bool> TEditBuffer::FileHoldsSavedText() const {
    if (!FSavedText)
        return std::nullopt;
    try {
        // Read as a load reads it, through the file system and its filter, so that the bytes are the text's.
        const auto stream = FFileSystem->GetFileStream(FFileName, TOpenMode::Read);
        const std::string bytes = stream->ReadToEnd();
        if (int64_t(bytes.size()) != FSavedText->Size)
            return false;
        std::string_view rest = bytes;
        for (const auto& piece : FSavedText->Pieces) {
            if (!rest.starts_with(piece.Bytes))
                return false;
            rest.remove_prefix(piece.Bytes.size());
        }
        return true;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void TEditBuffer::WriteFile() {
    TTimeStamp age = FileAge;
    const TTimeStamp before = DiskAge;
    // A large text in another encoding is converted and written where its save is finished, off the main thread.
    constexpr int64_t ConvertedAsideBytes = 256 << 10;
    if (auto text = TextSnapshot(); text && text->Size >= ConvertedAsideBytes) {
        auto ended = std::make_shared<std::atomic<bool>>(false);
        if (WriteEditorTextAside(FFileName, *FFileSystem, age, DiskAge, std::move(*text), [ended] { *ended = true; })) {
            FileAge = age;
            FWriteAside = {std::move(ended), before};
            FLastWrite = {before, DiskAge};
            FDiskFile.reset();
            return;
        }
    }
    WriteEditorStream(FFileName, *FFileSystem, age, DiskAge, [this](TStream& stream) { WriteToStreamUTF8(stream); });
    FileAge = age;
    FLastWrite = {before, DiskAge};
    FDiskFile = DiskFileNow();
}

void TEditBuffer::WriteFileAskingAboutLoss() {
    const auto filter = Supports<IOTAFileFilterWithCheckEncode>(FFileSystem->GetFilter());
    if (!filter)
        return WriteFile();
    try {
        // Filters are shared, and this may be left from another file.
        filter->SetInvalidCharacterException(false);
        return WriteFile();
    } catch (const Exception&) {
        if (!filter->GetInvalidCharacterException())
            throw;
    }
    const TFinally done([&] { filter->SetIgnoreException(false); });
    if (Confirm(Format("File %s contains international characters. Do you wish to save this file in UTF8 encoding? "
                       "If you choose 'NO', the international characters will be lost.",
                       FFileName)))
        FFileSystem->SetFilter(FindFileFilter(Utf8FileFilterID));
    else
        filter->SetIgnoreException(true);
    WriteFile();
}

void TEditBuffer::SaveFile() {
    FinishSave(WriteSave());
}

uint64_t TEditBuffer::WriteSave() {
    EvEndPendingEdits.Send();
    NotifyFace(&IOTANotifier::BeforeSave);
    // Dates a change that no control has reported yet, so that it gets its backup.
    if (GetIsModified() && FileAge == DiskAge)
        FileAge = Now();
    WriteFileAskingAboutLoss();

    EndMac(FEkView);
    if (std::exchange(FileReadOnly, false))
        SetReadOnly(FLockedForDebugging);
    FSavedForCompile = SaveForCompile;
    // The file holds this text from now, though its save may not have reached the disk yet: edits made meanwhile
    // that lead back to it leave nothing to save.
    FSavedText = RawSnapshot();
    FDebugMarks->TextWritten();
    return FEkView.Editor->Revision();
}

void TEditBuffer::FinishSave(uint64_t revision) {
    // What was typed since the file was written is not in it.
    if (FEkView.Editor->Revision() == revision) {
        FEkView.Editor->ModifyFlags -= AllModifyFlags;
        if (!EnvironmentOptions().UndoAfterSave.Value() && !FSavedForCompile)
            ClearUndoBuffer();
        ClearLineModifiedFlags(FEkView);
    }
    SendEditBufferAgeChanged(FFileName);
    NotifyFace(&IOTANotifier::AfterSave);
    // A file saved for the first time, or under a new name, may now have views that a file on the disk has.
    UpdateEditorViews();
}

void TEditBuffer::SaveUndone() {
    // The old file is back with its date, unless a later save stands in its place; after a Save As, the new file is
    // gone and the buffer goes back to the old one.
    if (DiskAge == FLastWrite.Written && FFileSystem->FileAge(FFileName) != FLastWrite.Written) {
        DiskAge = FLastWrite.Before;
        // The old file that was put back, which may be a copy of the one read.
        FDiskFile = DiskFileNow();
    }
    FSavedText.reset();
    FDebugMarks->WriteUndone();
    SetModified(true);
}

void TEditBuffer::Save() {
    SaveFile();
    UpdateViews(false);
}

void TEditBuffer::SaveCopy(std::string_view fileName) {
    TTimeStamp age = FileAge, diskAge = DiskAge;
    WriteEditorStream(fileName, *FFileSystem, age, diskAge, [this](TStream& stream) { WriteToStreamUTF8(stream); });
}

// State

bool TEditBuffer::GetIsModified() const {
    return FEkView.Editor->ModifyFlags.HasAny({TModifyFlag::Modified, TModifyFlag::Changed});
}

void TEditBuffer::SetModified(bool value) {
    if (value) {
        MarkBufferModified(FEkView);
        SendEditBufferAgeChanged(FFileName);
        // Renamed, new, gone from the disk or to be written through another filter: what a save would write changed
        // as a change of the text does.
        SendEditBufferModified();
    } else {
        FEkView.Editor->ModifyFlags -= AllModifyFlags;
    }
    UpdateViews(true);
}

bool TEditBuffer::TextIsAsSaved() {
    // Most texts that are not as saved differ in length, which is known without a look at the text.
    if (!FSavedText || GetEditorFileSize() != FSavedText->Size)
        return false;
    const TTextSnapshot now = RawSnapshot();
    if (now.Size != FSavedText->Size)
        return false;
    // The two texts' pieces are cut at other places: they are walked side by side.
    auto saved = FSavedText->Pieces.begin();
    std::string_view rest = saved != FSavedText->Pieces.end() ? saved->Bytes : std::string_view();
    for (const auto& piece : now.Pieces)
        for (std::string_view bytes = piece.Bytes; !bytes.empty();) {
            while (rest.empty()) {
                if (++saved == FSavedText->Pieces.end())
                    return false;
                rest = saved->Bytes;
            }
            const size_t count = std::min(bytes.size(), rest.size());
            if (bytes.substr(0, count) != rest.substr(0, count))
                return false;
            bytes.remove_prefix(count);
            rest.remove_prefix(count);
        }
    return true;
}

uint64_t TEditBuffer::TextRevision() const {
    return FEkView.Editor->Revision();
}

void TEditBuffer::SetReadOnly(bool value) {
    const bool before = GetReadOnly();
    int& lock = FEkView.Editor->LockRefCount;
    const int markedPages = (1 - lock) / ReadOnlyPageWeight;
    lock = value - markedPages * ReadOnlyPageWeight;
    // A file made read only once it shows, as a class library's unit that a declaration opened is, says so at once in
    // the status bar of the pages that show it.
    if (GetReadOnly() != before)
        UpdateViews(false);
}

void TEditBuffer::GetSourceEditable() {
    FileReadOnly = (FModule && !FModule->GetIsEditable()) || FFileSystem->IsReadonly(FFileName);
    SetReadOnly(FileReadOnly || FLockedForDebugging);
}

void TEditBuffer::LockForDebugging(bool lock) {
    constexpr std::string_view projectExtensions[] = {".orvoproj", ".qpk", ".qpkw", ".qpg"};
    if (std::ranges::any_of(projectExtensions, [&](auto extension) { return HasExtension(FFileName, extension); }))
        return;
    if (lock ? GetReadOnly() : !FLockedForDebugging)
        return;
    FLockedForDebugging = lock;
    SetReadOnly(lock || FileReadOnly);
    UpdateViews(false);
}

TEditorState TEditBuffer::GetEditorState() const {
    return {DiskAge, FileAge, FEkView.Editor->ModifyFlags, FEkView.Editor->LockRefCount};
}

void TEditBuffer::SetEditorState(const TEditorState& state) {
    SetDiskAge(state.DiskAge);
    FileAge = state.FileAge;
    FEkView.Editor->ModifyFlags = state.ModifyFlags;
    FEkView.Editor->LockRefCount = state.LockRefCount;
}

// Telling the module and the plug-ins

void TEditBuffer::SourceModified() {
    SendEditBufferAgeChanged(FFileName);
    if (FModule)
        FModule->SourceModified();
    NotifyFace(&IOTANotifier::Modified);
}

void TEditBuffer::SourceUnmodified() {
    SendEditBufferAgeChanged(FFileName);
    if (FModule)
        FModule->SourceUnmodified();
    NotifyFace(&IOTANotifier::Modified);
}

void TEditBuffer::SourceReloaded() {
    NotifyFace(&IOTANotifier::Modified);
}

void TEditBuffer::TextChanged() {
    FileAge = Now();
    SourceModified();
    for (IBufferPage* page : std::vector(FPages))
        page->PageTextChanged();
}

void TEditBuffer::TextRestored() {
    FileAge = DiskAge;
    SourceUnmodified();
}

void TEditBuffer::ReportWrittenChanges() {
    ClampViews(FEkView);
    ReportChanges();
}

void TEditBuffer::ReportChanges() {
    TModifyFlags& flags = FEkView.Editor->ModifyFlags;
    if (!flags.Has(TModifyFlag::Changed))
        return;
    const bool modified = flags.Has(TModifyFlag::Modified);
    flags.Set(TModifyFlag::Changed, false);
    flags.Set(TModifyFlag::WasModified, modified);
    TextChanged();
    if (!modified)
        TextRestored();
}

void TEditBuffer::ActivateSource() {
    if (!BufferList().IsFirst(*this)) {
        const TParseLock parser;
        BufferList().MoveToFront(*this);
    }
    if (FModule)
        FModule->SourceActivated();
    if (const auto designed = Supports<IDesignerModule>(FModule); designed && designed->GetRootIsTopmost())
        designed->Activate(false);
}

void TEditBuffer::AdoptFace(Ref<IBufferFace> face) {
    FFace = std::move(face);
    if (FFaceClosed && FFace)
        FFace->Close();
}

void TEditBuffer::NotifyFace(void (IOTANotifier::*event)()) {
    if (FFace)
        FFace->Notify(event);
}

}  // namespace tavrin
