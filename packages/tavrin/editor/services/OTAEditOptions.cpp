/*
 * Lets plug-ins read and change the editor options of one file type, and keeps the list of speed
 * settings that all option objects share. The options live in the global EnvironmentOptions, whose
 * fields answer for the type that is current there; Get and Set therefore switch to the object's
 * own type for the length of one access and then switch back. Set ends in Commit, which notifies
 * and saves, unless a BeginUpdate is still open. Each BeginUpdate needs its EndUpdate, or the
 * object's changes are never committed by it.
 */
#include "tavrin/editor/services/OTAEditOptions.h"

#include "base/Format.h"
#include "base/NotifierList.h"
#include "base/Scope.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace tavrin {
namespace {

using E = TEnvironmentOptions;

/// In the order of TOTABufferOption.
constexpr TBooleanPropField E::* BufferOptions[] = {
    &E::AutoIndent,         &E::BackspaceUnindents,   &E::CreateBackup,     &E::CursorInTabs,
    &E::GroupUndo,          &E::HighlightCurrentLine, &E::InsertMode,       &E::KeepTrailingBlanks,
    &E::OverwriteBlocks,    &E::PersistentBlocks,     &E::PreserveLineEnds, &E::ShowLineBreaks,
    &E::ShowSpaceCharacter, &E::ShowTabCharacter,     &E::SmartTab,         &E::SyntaxHighlight,
    &E::UndoAfterSave,      &E::UseTabCharacter,
};

// A built-in speed setting. It ignores the options object passed to it and applies its preset to
// the global environment options.
class TInternalSpeedSetting : public IOTASpeedSetting {
public:
    TInternalSpeedSetting(std::string_view name, std::string_view displayName, TEditorSpeedSetting preset)
        : FName(name), FDisplayName(displayName), FPreset(preset) {}

    std::string GetName() override { return FName; }
    std::string GetDisplayName() override { return FDisplayName; }
    void ExecuteSetting(IOTAEditOptions&) override { EnvironmentOptions().SetEditorSpeedSetting(FPreset); }

private:
    std::string FName, FDisplayName;
    TEditorSpeedSetting FPreset;
};

/// The six built-in ones, then those of plug-ins.
TNotifierList<IOTASpeedSetting>& SpeedSettings() {
    // Built on the first call and kept for the life of the program, so what one options object
    // adds is seen by the others.
    static auto settings = [] {
        constexpr std::pair<const char*, const char*> Names[] = {
            {"Quorvel.Default", "Default keymapping"},
            {"Quorvel.Classic", "IDE classic"},
            {"Quorvel.Brief", "BRIEF emulation"},
            {"Quorvel.Epsilon", "Epsilon emulation"},
            {"Quorvel.VisualStudio", "Visual Studio (TM) emulation"},
            {"Quorvel.VisualBasic", "Visual Basic (TM) emulation"},
        };
        TNotifierList<IOTASpeedSetting> list;
        // The number of slots filled so far becomes the preset: the first pair gets 0, the sixth
        // 5. The order of Names must therefore follow TEditorSpeedSetting.
        for (const auto& [name, displayName] : Names)
            list.Add(New<TInternalSpeedSetting>(name, displayName, static_cast<TEditorSpeedSetting>(list.SlotCount())));
        return list;
    }();
    return settings;
}

class TOTAEditOptions : public IOTAEditOptions {
public:
    /// It keeps the name of its type: deleting another type changes the index.
    explicit TOTAEditOptions(int index) : FKey(Types().SubKeys().at(index)) {}

    void BeginUpdate() override { ++FUpdateCount; }
    // Calls nest: Begin, Begin, End, End counts 1, 2, 1, 0 and commits once, at the last. An End
    // without a Begin does nothing, so the count never drops below 0.
    void EndUpdate() override {
        if (FUpdateCount > 0 && --FUpdateCount == 0)
            Commit();
    }

    // Looked up by name on each call, so the result can differ from the index given to the
    // constructor once types are added or deleted.
    int GetOptionsIndex() override { return Types().IndexOfSubKey(FKey); }
    std::string GetOptionsIDString() override { return Get(&E::SourceOptionIDString); }
    std::string GetOptionsName() override { return Get(&E::SourceOptionName); }
    void SetOptionsName(std::string_view name) override { Set(&E::SourceOptionName, name); }
    std::string GetExtensions() override { return Get(&E::FileExtensions); }
    void SetExtensions(std::string_view extensions) override { Set(&E::FileExtensions, extensions); }
    int GetBlockIndent() override { return Get(&E::BlockIndent); }
    void SetBlockIndent(int indent) override { Set(&E::BlockIndent, indent); }
    // Null when there is no highlight manager; otherwise the stored ID is looked up anew, so a
    // highlighter registered later is found too.
    Ref<IOTAHighlighter> GetSyntaxHighlighter() override {
        const auto highlighters = Service<THighlightManager>();
        return highlighters
                   ? highlighters->GetHighlighter(highlighters->LookupHighlighter(Get(&E::SyntaxHighlighterID)))
                   : nullptr;
    }
    void SetSyntaxHighlighter(const Ref<IOTAHighlighter>& highlighter) override {
        Set(&E::SyntaxHighlighterID, highlighter ? highlighter->GetIDString() : "");
    }

    // The option's number is the index into BufferOptions: 0 reads AutoIndent, 17 UseTabCharacter.
    // A new enumerator needs its field at the same place in that table.
    bool GetOptionValue(TOTABufferOption option) override { return Get(BufferOptions[static_cast<int>(option)]); }
    void SetOptionValue(TOTABufferOption option, bool value) override {
        Set(BufferOptions[static_cast<int>(option)], value);
    }
    int GetLeftGutterWidth() override { return Get(&E::GutterWidth); }
    void SetLeftGutterWidth(int value) override { Set(&E::GutterWidth, value); }
    int GetRightMargin() override { return Get(&E::RightMargin); }
    void SetRightMargin(int value) override { Set(&E::RightMargin, value); }
    std::string GetTabStops() override { return Get(&E::TabStops); }
    void SetTabStops(std::string_view value) override { Set(&E::TabStops, value); }
    int GetUndoLimit() override { return Get(&E::UndoLimit); }
    void SetUndoLimit(int value) override { Set(&E::UndoLimit, value); }

    std::string GetFontName() override { return Get(&E::EditorFont); }
    // A name that is not among the fixed-pitch fonts is dropped without an error, and the old font
    // stays.
    void SetFontName(std::string_view name) override {
        if (IndexText(name, FixedPitchFonts()) >= 0)
            Set(&E::EditorFont, name);
    }
    int GetFontSize() override { return Get(&E::FontSize); }
    void SetFontSize(int size) override { Set(&E::FontSize, size); }
    bool GetForceCutCopyEnabled() override { return Get(&E::CutCopyEnabled); }
    void SetForceCutCopyEnabled(bool on) override { Set(&E::CutCopyEnabled, on); }
    bool GetUseBriefCursorShapes() override { return Get(&E::BRIEFCursors); }
    void SetUseBriefCursorShapes(bool on) override { Set(&E::BRIEFCursors, on); }
    bool GetUseBriefRegularExpressions() override { return Get(&E::BRIEFRegEx); }
    void SetUseBriefRegularExpressions(bool on) override { Set(&E::BRIEFRegEx, on); }

    int AddSpeedSetting(Ref<IOTASpeedSetting> setting) override { return SpeedSettings().Add(std::move(setting)); }
    void RemoveSpeedSetting(int index) override { SpeedSettings().Remove(index); }
    std::vector<Ref<IOTASpeedSetting>> GetSpeedSettings() override { return SpeedSettings().Items(); }
    void SetSpeedSetting(std::string_view name) override {
        // The first match wins, so a plug-in's setting with the name of a built-in one is not
        // reached.
        for (const auto& setting : SpeedSettings()) {
            if (SameText(setting->GetName(), name)) {
                // Lives until ExecuteSetting has returned, so that storing the name and applying
                // the setting count as one update.
                auto update = Updating(*this);
                Set(&E::EditorSpeedSetting, name);
                return setting->ExecuteSetting(*this);
            }
        }
        // Reached only when no name matched; nothing has been stored by then.
        throw Exception(Format("SpeedSetting, %s, is invalid", name));
    }

private:
    static decltype(E::EditorSourceOptions)& Types() { return EnvironmentOptions().EditorSourceOptions; }

    /// Makes its own type the current one until the scope ends.
    TFinally<std::function<void()>> OwnType() {
        // With own 2 and current 0, the index goes to 2 and returns to 0 when the result is
        // destroyed, also when an exception leaves the scope. The caller must keep the result in a
        // variable, or the switch ends at once.
        const int own = GetOptionsIndex(), before = Types().KeyIndex();
        // Thrown before the index is touched, so there is nothing to put back. This is how an
        // object whose type was deleted answers its getters and setters.
        if (own < 0)
            throw Exception(Format("EditOption IDString \"%s\" was not found", FKey));
        Types().SetKeyIndex(own);
        return TFinally<std::function<void()>>([before] { Types().SetKeyIndex(before); });
    }

    // The return type drops the reference, so the caller gets a copy made while the own type is
    // still current. A reference could show another type's value once the scope has ended.
    template <class TField, class TOwner>
    std::remove_cvref_t<decltype(std::declval<TField>().Value())> Get(TField TOwner::* field) {
        const auto scope = OwnType();
        return (EnvironmentOptions().*field).Value();
    }

    void Set(auto field, const TVariant& value) {
        {
            // The inner braces end this scope before Commit, so listeners and the saving run with
            // the former type current again.
            const auto scope = OwnType();
            (EnvironmentOptions().*field).SetValue(value);
        }
        Commit();
    }

    // Does nothing inside an open update or while the options are marked as being edited; the
    // value itself is already set by then. Listeners are told before the options are saved.
    void Commit() const {
        if (FUpdateCount > 0 || EnvironmentOptions().Editing)
            return;
        EnvironmentOptions().SendModified();
        EnvironmentOptions().SaveOptions();
    }

    std::string FKey;
    // Counted per object: an open update here does not hold back the commits of another options
    // object.
    int FUpdateCount = 0;
};

}  // namespace

Ref<IOTAEditOptions> NewOTAEditOptions(int index) {
    return New<TOTAEditOptions>(index);
}

}  // namespace tavrin
