/*
 * Lets plug-ins bind keys and menu commands, look up and call bindings, and control macros. A
 * plug-in's procedure goes to the engine wrapped in TPlugInKeyProc, and BindingRecOf finds the
 * wrapper again to return the procedure and its context. Binding and lookup both pass their keys
 * through CodesOf, so the same shortcuts give the same codes. Macro calls go on to the keyboard
 * host, which holds the records.
 */
#include "base/Scope.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditSource.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/keyboard/KeyMacro.h"
#include "tavrin/editor/keyboard/KeyboardServices.h"

// What the services do for plug-ins with keys and macros.
namespace tavrin {
namespace {

using TKeyCodes = std::vector<TKeyCode>;

/// A plug-in's procedure as the engine runs it.
struct TPlugInKeyProc {
    TKeyProcResult operator()(TKeyContext& keyContext, TKeyCode code, bool test) const;

    TKeyBindingProc Proc;
    void* Context;
    /// Those that bound it, and their host.
    TWeak<TKeyboardServices> Services;
    // Both are weak, since the host owns the services and the engine whose tables hold this
    // procedure; strong references would form a cycle.
    TWeak<IKeyboardHost> Host;
};

std::optional<TKeyBindingRec> BindingRecOf(const TKeyEntryRef& entry) {
    if (!entry)
        return {};
    // Null for an entry that is not a plug-in's. Its record then has no procedure, but it keeps
    // the entry, so CallKeyBindingProc can still run it.
    const auto* plugIn = entry->KeyProc.target<TPlugInKeyProc>();
    return TKeyBindingRec{KeyCodeToShortCut(entry->KC), plugIn ? plugIn->Proc : nullptr,
                          plugIn ? plugIn->Context : nullptr, entry};
}

TKeyEntryRef EntryOf(const TKeyBindingRec& binding) {
    // The cast relies on BindingRecOf having put a key map entry there. An empty record gives a
    // null entry.
    return std::static_pointer_cast<const TKeyMapEntry>(binding.Entry);
}

class TOTAKeyContext : public IOTAKeyContext {
public:
    TOTAKeyContext(const TKeyContext& keyContext, void* context, Ref<IOTAKeyboardServices> services)
        : FKeyContext(keyContext), FContext(context), FServices(std::move(services)) {}

    void* GetContext() override { return FContext; }
    Ref<IOTAKeyboardServices> GetKeyboardServices() override { return FServices; }
    std::optional<TKeyBindingRec> GetKeyBindingRec() override { return BindingRecOf(FKeyContext.Entry); }

    Ref<IOTAEditBuffer> GetEditBuffer() override {
        // There may be no control, or one without a view; the plug-in then gets no buffer.
        TEditView* page = FKeyContext.Control ? FKeyContext.Control->CurEditView() : nullptr;
        return page ? SourceEditorOf(*page) : nullptr;
    }

private:
    TKeyContext FKeyContext;
    void* FContext;
    Ref<IOTAKeyboardServices> FServices;
};

TKeyProcResult TPlugInKeyProc::operator()(TKeyContext& keyContext, TKeyCode code, bool test) const {
    // A plug-in's procedure cannot be asked without running it, so a test counts the key as
    // handled even if the real call then declines it.
    if (test)
        return krHandled;
    // Ends the undo step on every way out, also when the procedure throws. It stands below the
    // test, which must not end one. The host is checked only then, after the plug-in has run.
    const TFinally end([&] {
        if (Host)
            Host->EndKeyProgram(keyContext);
    });
    TOTAKeyContext context(keyContext, Context, Services.Lock());
    // A binding without a procedure counts as unhandled.
    switch (Proc ? Proc(context, KeyCodeToShortCut(code)) : TKeyBindingResult::Unhandled) {
        case TKeyBindingResult::Handled: return krHandled;
        case TKeyBindingResult::NextProc: return krNextProc;
        default: return krNotHandled;
    }
}

std::string_view MapName(std::string_view keyboard) {
    return keyboard.empty() ? EditorKeyMap : keyboard;
}

TKeyCodes CodesOf(const std::vector<TShortCut>& keys) {
    TKeyCodes codes;
    for (const TShortCut key : keys)
        codes.push_back(NormalizedKeyCode(ShortCutToKeyCode(key)));
    return codes;
}

/// The key itself, and the others that count as it.
TKeyCodes VariantsOf(TKeyCode code, TKeyBindingFlags flags) {
    TKeyCodes variants{code};
    if (flags.Has(kfImplicitModifier) && IsControlCharacter(code))
        variants.push_back(code + ControlCharacterOffset);
    const TKeyCode last = variants.back();
    // Flipping one bit changes the case: 'b' (0x62) becomes 'B' (0x42). It works on the last
    // variant, so with both flags a control character can yield three codes: itself, its
    // shifted-up form and that letter in the other case.
    if (flags.Has(kfImplicitShift) && last < 0x80 && IsAsciiLetter(static_cast<char>(last)))
        variants.push_back(last ^ ('a' - 'A'));
    return variants;
}

/// Every sequence that differs from this one in variants of its later keys.
std::vector<TKeyCodes> VariantsOf(const TKeyCodes& codes, TKeyBindingFlags flags) {
    // The first key is taken as it is, so codes must not be empty; AddKeyBinding checks that
    // beforehand.
    std::vector<TKeyCodes> sequences{{codes.front()}};
    for (const TKeyCode code : std::span(codes).subspan(1)) {
        // Each pass takes the sequences so far and extends each by every variant of the next key.
        // If the second key has three variants and the third two, the result is 1 * 3 * 2 = 6
        // sequences.
        for (const TKeyCodes& start : std::exchange(sequences, {}))
            for (const TKeyCode variant : VariantsOf(code, flags))
                sequences.emplace_back(start).push_back(variant);
    }
    return sequences;
}

}  // namespace

bool TKeyboardServices::AddKeyBinding(const std::vector<TShortCut>& keys, TKeyBindingProc proc, void* context,
                                      TKeyBindingFlags flags, std::string_view keyboard,
                                      std::string_view menuItemName) {
    const TKeyCodes codes = CodesOf(keys);
    const TPlugInKeyProc keyProc{std::move(proc), context, this, FHost};
    // The exact sequence decides the result. The variants below are added only if it was accepted
    // and starts with a control character, and their own results are not looked at.
    if (codes.empty() || !Kbd().AddKeyBinding(MapName(keyboard), codes, keyProc, false))
        return false;
    if (IsControlCharacter(codes.front()))
        for (const TKeyCodes& variant : VariantsOf(codes, flags))
            Kbd().AddKeyBinding(MapName(keyboard), variant, keyProc, true);
    // A hot key has room for two codes, with 0 as the second for a single key, so longer sequences
    // are not recorded for the menu item.
    if (codes.size() <= 2 && !menuItemName.empty())
        Kbd().AddHotKey({std::string(menuItemName), codes[0], codes.size() == 2 ? codes[1] : 0});
    return true;
}

bool TKeyboardServices::AddMenuCommand(std::string_view command, TKeyBindingProc proc, void* context) {
    Kbd().AddMenuCmd(command, TPlugInKeyProc{std::move(proc), context, this, FHost});
    return true;
}

void TKeyboardServices::SetDefaultKeyProc(TKeyBindingProc proc, void* context, std::string_view keyboard) {
    Kbd().SetDefaultKeyProc(MapName(keyboard), TPlugInKeyProc{std::move(proc), context, this, FHost});
}

std::optional<TKeyBindingRec> TKeyboardServices::LookupKeyBinding(const std::vector<TShortCut>& keys,
                                                                  std::string_view keyboard) {
    return BindingRecOf(Kbd().LookUpKeySeq(MapName(keyboard), CodesOf(keys)));
}

std::optional<TKeyBindingRec> TKeyboardServices::GetNextBindingRec(const TKeyBindingRec& binding) {
    // An entry's successor is the next one in its chain; the end of the chain gives no record.
    return BindingRecOf(binding.Entry ? EntryOf(binding)->NextEntry : nullptr);
}

bool TKeyboardServices::CallKeyBindingProc(const TKeyBindingRec& binding) {
    const TKeyEntryRef entry = EntryOf(binding);
    TKeyContext context = FHost->NewKeyContext(nullptr);
    // Only krNotHandled fails, so krNextProc also counts as a successful call here.
    if (!entry || Kbd().Run(context, entry, entry->KC, false) == krNotHandled)
        return false;
    if (context.Control)
        context.Control->KeyProcessed();
    return true;
}

void TKeyboardServices::RestartKeyboardServices() {
    // Rebuilds at once, even within an update.
    FHost->KeyboardChanged();
}

Ref<IOTAEditorServices> TKeyboardServices::GetEditorServices() {
    return Service<IOTAEditorServices>();
}

int TKeyboardServices::GetKeysProcessed() {
    return FHost->KeysProcessed();
}

std::string TKeyboardServices::PushKeyboard(std::string_view name) {
    return Kbd().PushNamedKeyMap(name);
}

void TKeyboardServices::PopKeyboard(std::string_view name) {
    Kbd().PopNamedKeyMap(name);
}

bool TKeyboardServices::GetKeyTracing() {
    return FKeyTracing;
}

void TKeyboardServices::SetKeyTracing(bool value) {
    FKeyTracing = value;
}

Ref<IOTARecord> TKeyboardServices::NewRecordObject() {
    return New<TRecord>();
}

Ref<IOTARecord> TKeyboardServices::GetCurrentRecord() {
    return FHost->Recording();
}

Ref<IOTARecord> TKeyboardServices::GetCurrentPlayback() {
    return FHost->Playing();
}

void TKeyboardServices::SetRecordObject(const Ref<IOTARecord>& record) {
    // The host works with TRecord alone, so the plug-in's interface is converted first.
    FHost->SetRecordObject(Supports<TRecord>(record));
}

void TKeyboardServices::SetPlaybackObject(const Ref<IOTARecord>& record) {
    FHost->SetPlaybackObject(Supports<TRecord>(record));
}

void TKeyboardServices::PauseRecord() {
    // Recording() may be empty, so the state is asked first. Pausing only marks the record and
    // leaves it with the host, where ResumeRecord fetches it.
    if (FHost->IsRecording())
        FHost->Recording()->IsPaused = true;
}

void TKeyboardServices::PausePlayback() {
    if (FHost->IsPlaying())
        FHost->Playing()->IsPaused = true;
}

void TKeyboardServices::ResumeRecord() {
    // Without a control, recording goes on in the editor that has the focus now.
    FHost->RecordKeyMacro(FHost->Recording(), nullptr);
}

void TKeyboardServices::ResumePlayback() {
    FHost->PlayKeyMacro(FHost->Playing());
}

}  // namespace tavrin
