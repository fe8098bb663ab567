/*
 * Translates between options that are stored as separate fields and the flag sets, cursor shapes,
 * colour table and font that the editor works with. Constant tables pair one flag with one
 * settings field, and ReadFlags and WriteFlags walk them in either direction. Colours take the
 * path from the fields of EditorAttributes into FEdColors, and from there into the font object
 * once that exists. A change of a font or colour field thus reaches the table through
 * ApplyFontAndColors, while SetColorAttributes sets the table first and then the fields.
 */
#include "base/Scope.h"
#include "base/Settings.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"

namespace tavrin {
namespace {

using namespace qvreditu;
using TSettings = TEnvironmentSettings;

/// An option that is one flag of a set.
template <class E>
struct TFlagField {
    E Flag;
    // A pointer to a member, so that the tables are constants and the settings object is named
    // only when a flag is read or written.
    TBooleanPropField TSettings::* Field;
};

/// Those that a speed setting sets.
constexpr TFlagField<TEdMode> PresetModeFields[] = {
    {TEdMode::InsertMode, &TSettings::InsertMode},
    {TEdMode::AutoIndent, &TSettings::AutoIndent},
    {TEdMode::KeepTrailingBlanks, &TSettings::KeepTrailingBlanks},
    {TEdMode::OptimalFill, &TSettings::OptimalFill},
    {TEdMode::CursorInTabs, &TSettings::CursorInTabs},
    {TEdMode::GroupUndo, &TSettings::GroupUndo},
    {TEdMode::PersistentBlocks, &TSettings::PersistentBlocks},
    {TEdMode::OverwriteBlocks, &TSettings::OverwriteBlocks},
    {TEdMode::CursorAfterEOF, &TSettings::CursorAfterEOF},
};

// Kept apart from the preset modes because SetEditorSpeedSetting writes that table alone: choosing
// a speed setting leaves these as the user has them.
constexpr TFlagField<TEdMode> OtherModeFields[] = {
    {TEdMode::UseTabCharacter, &TSettings::UseTabCharacter},
    {TEdMode::BackspaceUnindents, &TSettings::BackspaceUnindents},
    {TEdMode::SyntaxHighlight, &TSettings::SyntaxHighlight},
    {TEdMode::VisibleRightMargin, &TSettings::VisibleRightMargin},
    {TEdMode::SmartTab, &TSettings::SmartTab},
    {TEdMode::UndoAfterSave, &TSettings::UndoAfterSave},
    {TEdMode::HighlightCurrentLine, &TSettings::HighlightCurrentLine},
    {TEdMode::ShowLineBreaks, &TSettings::ShowLineBreaks},
    {TEdMode::ShowSpaceCharacter, &TSettings::ShowSpaceCharacter},
    {TEdMode::ShowTabCharacter, &TSettings::ShowTabCharacter},
};

constexpr TFlagField<TSearchFlags> SearchFields[] = {
    {sfWholeFile, &TSettings::SearchGlobal},      {sfFromCursor, &TSettings::SearchFromCursor},
    {sfGoForward, &TSettings::SearchForward},     {sfCase, &TSettings::SearchCaseSensitive},
    {sfWord, &TSettings::SearchWholeWords},       {sfRegExp, &TSettings::SearchRegularExp},
    {sfWrapAround, &TSettings::SearchWrapAround},
};

// Has no row for sfWrapAround, and none for sfNoPrompting, whose field has the opposite sense and
// is handled in GetReplaceFlags and SetReplaceFlags.
constexpr TFlagField<TSearchFlags> ReplaceFields[] = {
    {sfWholeFile, &TSettings::ReplaceGlobal},  {sfFromCursor, &TSettings::ReplaceFromCursor},
    {sfGoForward, &TSettings::ReplaceForward}, {sfCase, &TSettings::ReplaceCaseSensitive},
    {sfWord, &TSettings::ReplaceWholeWords},   {sfRegExp, &TSettings::ReplaceRegularExp},
};

// These fields hold one value for each colour element, so they are read with ValueAt and an
// element index, not through ReadFlags.
constexpr TFlagField<TFontStyle> StyleFields[] = {
    {TFontStyle::Bold, &TSettings::BoldFont},
    {TFontStyle::Italic, &TSettings::ItalicFont},
    {TFontStyle::Underline, &TSettings::UnderlineFont},
};

template <class E, size_t N>
TFlagSet<E> ReadFlags(const TSettings& settings, const TFlagField<E> (&fields)[N]) {
    TFlagSet<E> flags;
    for (const auto& [flag, field] : fields)
        flags.Set(flag, (settings.*field).Value());
    return flags;
}

// Writes each field of the table: a flag that is missing from the set turns its field off, and a
// flag without a row is ignored.
template <class E, size_t N>
void WriteFlags(TSettings& settings, const TFlagField<E> (&fields)[N], TFlagSet<E> flags) {
    for (const auto& [flag, field] : fields)
        (settings.*field).Set(flags.Has(flag));
}

}  // namespace

TEdModes TEnvironmentOptions::GetEditorModes() const {
    // FromOptions has no field behind it and is added whatever the settings say.
    return ReadFlags(*this, PresetModeFields) | ReadFlags(*this, OtherModeFields) | TEdMode::FromOptions;
}

// With BRIEFCursors on, index 0 gives ewcUnderscore and 1 to 3 give ewcFatUnderscore. With it off,
// the index makes no difference.
TCursorShape TEnvironmentOptions::GetInsertShape(int index) const {
    return !BRIEFCursors.Value() ? ewcVBar : index == 0 ? ewcUnderscore : ewcFatUnderscore;
}

TCursorShape TEnvironmentOptions::GetOvertypeShape(int index) const {
    return !BRIEFCursors.Value() ? ewcVBar : index == 0 ? ewcWholeChar : ewcFatOverscore;
}

// Writes the preset's tab stops and modes into each source option in turn, and the remaining
// options once, then announces two groups instead of one change per field.
void TEnvironmentOptions::SetEditorSpeedSetting(TEditorSpeedSetting setting) {
    const TEditorOptionRecord preset = GetEdSpeedSettingRecord(setting);
    {
        // Has the changes collected while the fields are written. The old value returns at the end
        // of the block, so an open options dialog goes on collecting.
        const TScopedValue collecting(Editing, true);
        auto update = Updating(EditorSourceOptions);
        // Declared last, so it runs first on leaving the block, also after an exception: the
        // user's source option is selected again while the update is still open.
        const TFinally reselect(
            [this, index = EditorSourceOptions.KeyIndex()] { EditorSourceOptions.SetKeyIndex(index); });
        for (int index = 0; index < EditorSourceOptions.SubKeyCount(); ++index) {
            EditorSourceOptions.SetKeyIndex(index);
            TabStops.Set(preset.TabRack);
            WriteFlags(*this, PresetModeFields, preset.EdModes);
        }
        BRIEFRegEx.Set(preset.BRIEFRegExp);
        BRIEFCursors.Set(preset.BRIEFCursors);
        CutCopyEnabled.Set(preset.ForceCutCopyEnabled);
        EditorEmulation.Set(KeyBindingToIdent(preset.KeyBindingSet));
    }
    for (const TChangeGroup group : {TChangeGroup::KeyBinding, TChangeGroup::Editor}) {
        // Takes back what the block collected, so that Changed decides afresh: it announces the
        // group now or, with a dialog open, marks it as pending again.
        FPending -= group;
        Changed(group);
    }
}

TPrintOptions TEnvironmentOptions::GetPrintOptions() const {
    // The order has to follow the members of TPrintOptions. Five of them are bool, so a swap would
    // compile unnoticed.
    return {HeaderPage.Value(), LineNumbers.Value(), SyntaxPrint.Value(),
            UseColor.Value(),   WrapLines.Value(),   LeftMargin.Value()};
}

TEditorFont& TEnvironmentOptions::GetEdFont() {
    if (!FEdFont) {
        FEdFont = std::make_unique<TEditorFont>(FEdColors, EditorFont.Value(), FontSize.Value());
        // The font may have settled on another name than the one asked for, so the field is
        // brought into line at once.
        AdoptFontName();
    }
    return *FEdFont;
}

void TEnvironmentOptions::ApplyFontAndColors() {
    FEdColors = GetColorAttributes();
    // Without a font object the new table is enough, since GetEdFont makes the font from the
    // fields and FEdColors as they are by then.
    if (!FEdFont)
        return;
    if (!FEdFont->SetFontNameAndSize(EditorFont.Value(), FontSize.Value()))
        FEdFont->SetNewFont();
    AdoptFontName();
}

/// A font that is not installed was replaced, and the option pages are to show by which.
void TEnvironmentOptions::AdoptFontName() {
    // Restores the set of pending groups on return, so that correcting the name does not leave a
    // change behind to be announced.
    const TScopedValue unannounced(FPending, FPending);
    EditorFont.Set(FEdFont->Name());
}

TSyntaxAttributes TEnvironmentOptions::GetColorAttributes() const {
    TSyntaxAttributes attributes;
    for (int element = 0; element < std::ssize(ColorElements()); ++element) {
        // The element index follows ColorElements, the table goes by attribute. An attribute that
        // no element names keeps its initial value.
        TSyntaxAttribute& attribute = attributes[ColorElements()[element].Attribute];
        attribute = {{},
                     ForegroundColor.ColorAt(element),
                     BackgroundColor.ColorAt(element),
                     UseDefaultForeground.ValueAt(element),
                     UseDefaultBackground.ValueAt(element)};
        for (const auto& [style, field] : StyleFields)
            attribute.Modifier.Set(style, (this->*field).ValueAt(element));
    }
    return attributes;
}

void TEnvironmentOptions::SetColorAttributes(const TSyntaxAttributes& attributes) {
    auto update = Updating(EditorAttributes);
    // The table in use changes at once, even when the announcement below has to wait for an open
    // dialog.
    FEdColors = attributes;
    for (int element = 0; element < std::ssize(ColorElements()); ++element)
        StoreColorElement(element, attributes[ColorElements()[element].Attribute]);
    Changed(TChangeGroup::EditorFont);
}

void TEnvironmentOptions::StoreColorElement(int element, const TSyntaxAttribute& attribute) {
    ForegroundColor.SetValueAt(element, attribute.ForegroundColor);
    BackgroundColor.SetValueAt(element, attribute.BackgroundColor);
    UseDefaultForeground.SetValueAt(element, attribute.DefaultFG);
    UseDefaultBackground.SetValueAt(element, attribute.DefaultBG);
    for (const auto& [style, field] : StyleFields)
        (this->*field).SetValueAt(element, attribute.Modifier.Has(style));
}

/// Stores the default scheme for the elements that the settings lack.
void TEnvironmentOptions::CompleteColorElements() {
    // Fetched when the first missing element turns up. Whether it is filled also tells, after the
    // loop, if there is anything to save.
    std::optional<TSyntaxAttributes> defaults;
    for (int element = 0; element < std::ssize(ColorElements()); ++element) {
        // The test is for the element's key as a whole: one that exists is left alone, whatever
        // values it holds.
        if (UserSettings().KeyExists(EditorAttributes.PathOf(element)))
            continue;
        if (!defaults)
            defaults = GetColorSpeedSettingRecord(csDefault);
        StoreColorElement(element, (*defaults)[ColorElements()[element].Attribute]);
    }
    if (defaults)
        EditorAttributes.SavePropValues();
}

TEdSearchFlags TEnvironmentOptions::GetSearchFlags() const {
    return ReadFlags(*this, SearchFields);
}

void TEnvironmentOptions::SetSearchFlags(TEdSearchFlags flags) {
    WriteFlags(*this, SearchFields, flags);
}

TEdSearchFlags TEnvironmentOptions::GetReplaceFlags() const {
    TEdSearchFlags flags = ReadFlags(*this, ReplaceFields);
    // The field says "prompt" and the flag "do not prompt": ReplacePrompt on means that
    // sfNoPrompting is absent.
    flags.Set(sfNoPrompting, !ReplacePrompt.Value());
    return flags;
}

void TEnvironmentOptions::SetReplaceFlags(TEdSearchFlags flags) {
    WriteFlags(*this, ReplaceFields, flags);
    ReplacePrompt.Set(!flags.Has(sfNoPrompting));
}

}  // namespace tavrin
