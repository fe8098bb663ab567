/*
 * Keeps the source options, one for each kind of file, and finds the one that suits a file name.
 * EditorSourceOptions holds their identifiers and the selected index, and FPairTables holds their
 * delimiter pairs under the same identifiers, so adding and deleting must keep the two in step.
 * Loading rebuilds both from the settings and fills gaps from pair files and the built-in table.
 * FLastExtension and FLastKeyIndex remember the last lookup and have to be reset whenever indexes
 * or extensions change. Stored keys are removed and pair tables written by the hooks that
 * WireSourceOptions attaches to saving.
 */
#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/Scope.h"
#include "base/Settings.h"
#include "base/StringList.h"
#include "tavrin/editor-core/options/EditorTypes.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/services/AppStrs.h"

namespace tavrin {
namespace {

using namespace qvreditu;

/// A kind of source file that the IDE knows from the start.
struct TBuiltInSourceOption {
    // For the kinds "Default" and "Pascal" the result must equal DefaultSourceOptionID and
    // PascalSourceOptionID, which other code compares with.
    std::string ID() const { return Concat({"Quorvel.EditOptions.", Kind}); }

    const char* Kind;
    const char* DisplayName;
    // Separated by semicolons. An empty list marks the option for all files that no other option
    // takes, see FindOptionForFileType.
    const char* Extensions;
    /// Both the distance of tab stops and the block indent.
    int Indent;
    const char* Highlighter;
    // Called separately for the begin and the end of a copy, so each call has to return a span
    // over the same lasting storage.
    std::span<const TPairDesc> (*Pairs)() = PairTableDefault;
    bool UseTabs = false;
    bool OptimalFill = false;
};

// A row that ends early takes the defaults: Visual Basic gets PairTableDefault, no tab characters
// and no optimal fill, while C sets both to true.
constexpr TBuiltInSourceOption BuiltIns[] = {
    {"Default", "Default", "", 8, "None"},
    {"Pascal", "Pascal", "pas;pp;p;lpr;dpr;spr;spk;inc;sfm;cfm;mfm;spkw", 2, "Pascal", PairTableP},
    {"C", "C/C++", "cpp;c;cc;hpp;h;hh;cxx;hxx;qpkw;i;&extracppfilemask.txt", 4, "Cpp", PairTableC, true, true},
    {"C#", "C#", "cs", 4, "C#", PairTableC},
    {"HTML", "HTML", "html;htm;asp;aspx;ascx;master;skin", 4, "HTML", PairTableC},
    {"XML", "XML",
     "xml;xsl;xslt;xsd;xdb;wml;manifest;resx;config;wsdl;disco;map;sitemap;orvotemplatelib;proj;sproj;csproj;targets;"
     "settings;config",
     4, "HTML", PairTableC},
    {"SQL", "SQL", "sql", 2, "SQL", PairTableC},
    {"IDL", "IDL", "idl;ridl", 2, "IDL", PairTableC, true},
    {"VisualBasic", "Visual Basic .NET", "vb;vbs", 4, "VisualBasic"},
    {"JavaScript", "Java Script", "js", 4, "JavaScript"},
    {"StyleSheet", "Style Sheet", "css", 4, "StyleSheet"},
    {"INI", "INI File", "ini", 4, "INI"},
    {"PHP", "PHP", "php", 4, "PHP"},
};

TPairDesc ParsePair(std::string_view text) {
    TStrings items = Split(text, ",");
    // Missing items become empty texts, which give 0 or '\0' below, so a short line is accepted.
    items.resize(5);
    const auto character = [&](int item, size_t index) {
        return index < items[item].size() ? items[item][index] : '\0';
    };
    const auto nestable = static_cast<uint8_t>(StrToIntDef(items[0], 0));
    const bool impliedDir = StrToIntDef(items[1], 0) == 1;
    if (StrToIntDef(items[2], 0) == 2)
        return {nestable, impliedDir, true, character(3, 0), character(3, 1), character(4, 0), character(4, 1)};
    // A single closing character goes into the last member, EndSecond, where PairText looks for
    // it. A length other than 2 ends up here.
    return {nestable, impliedDir, false, character(3, 0), 0, 0, character(4, 0)};
}

std::string PairText(const TPairDesc& pair) {
    // Braces make a string of the two listed characters; parentheses would mean a count and a
    // character. The '\0' that stands for an unused place is erased below.
    std::string opening{pair.StartFirst, pair.TwoChars ? pair.StartSecond : '\0'};
    std::string closing{pair.TwoChars ? pair.EndFirst : '\0', pair.EndSecond};
    std::erase(opening, '\0');
    std::erase(closing, '\0');
    return Format("%d,%d,%d,%s,%s", int{pair.Nestable}, int{pair.ImpliedDir}, pair.TwoChars ? 2 : 1, opening, closing);
}

/// The pairs that an installation supplies for a kind of file.
TStrings ReadPairFile(std::string_view id) {
    // The identifier is part of the file name, which is why AddEditorSourceOption refuses path
    // delimiters. Without such a file the list is empty.
    const std::string fileName = Concat({fnBinDir(), id, ".pair"});
    TStrings pairs;
    if (FileExists(fileName))
        for (const std::string& line : SplitLines(DecodeText(ReadFile(fileName))))
            if (const std::string_view pair = ValueOf(line); !pair.empty())
                pairs.emplace_back(pair);
    return pairs;
}

}  // namespace

void TEnvironmentOptions::WireSourceOptions() {
    TabStops.OnValidate = [](const TVariant& value, int) {
        if (!ValidateTabRack(value.AsString()))
            throw EAbort();
    };
    FileExtensions.OnValidate = [this](const TVariant& value, int index) {
        ValidateFileExtensions(value.AsString(), index);
    };
    EditorSourceOptions.OnFieldChange.Add(this, &TEnvironmentOptions::ResetLastCachedExtension);
    // Runs before the values are written, so that an option deleted and added again under the same
    // identifier loses its old key but not its new values. The exchange empties the list, so a key
    // is not deleted again at a later save.
    EditorSourceOptions.BeforeSave.Add([this] {
        for (const std::string& key : std::exchange(FDeletedSourceOptions, {}))
            UserSettings().DeleteKey(key);
    });
    EditorSourceOptions.AfterSave.Add(this, &TEnvironmentOptions::SavePairTables);
}

void TEnvironmentOptions::ValidateFileExtensions(std::string_view extensions, int index) const {
    const TStrings wanted = SplitList(extensions);
    if (wanted.empty())
        throw EOptionError("An empty extension is not allowed");
    // The option's own index is passed over, so it may keep its extensions. Giving "pas" to C
    // while Pascal lists it throws, naming both the extension and the group.
    for (int other = 0; other < EditorSourceOptions.SubKeyCount(); ++other)
        for (const std::string& taken : SplitList(FileExtensions.ValueAt(other)))
            if (other != index && IndexText(taken, wanted) >= 0)
                throw EOptionError(Format("Ambiguous file extension - %s already exists in the group %s", taken,
                                          SourceOptionName.ValueAt(other)));
}

void TEnvironmentOptions::LoadEditorSourceOptions() {
    auto update = Updating(EditorSourceOptions);
    const int current = EditorSourceOptions.KeyIndex();
    // Remembered by identifier, because the rebuilt list may give the option another index.
    const std::string currentID = current >= 0 ? EditorSourceOptions.SubKeys()[current] : "";
    EditorSourceOptions.ClearSubKeys();
    FPairTables.clear();
    // Deletions that were not saved are forgotten, so those options come back from the settings.
    FDeletedSourceOptions.clear();

    for (const std::string& id : UserSettings().SubKeyNames(EditorSourceOptions.KeyPath())) {
        const int index = AddEditorSourceOption(id);
        const TRegistryIniFile stored(PairTableKey(index));
        TStrings pairs;
        for (const auto& [name, pair] : stored.ReadSectionValues({}))
            pairs.push_back(pair);
        // Stored pairs replace those that AddEditorSourceOption took from a pair file; with none
        // stored, the file's stay.
        if (!pairs.empty())
            LoadPairTable(index, pairs);
    }
    // Touches just the built-in kinds that the settings contain, so one that the user deleted does
    // not return. The built-in pairs are the last resort, after stored pairs and the pair file.
    for (const TBuiltInSourceOption& builtIn : BuiltIns) {
        if (const int index = EditorSourceOptions.IndexOfSubKey(builtIn.ID()); index >= 0) {
            SourceOptionName.SetValueAt(index, builtIn.DisplayName);
            if (auto& pairs = FPairTables[builtIn.ID()]; pairs.empty())
                pairs.assign(builtIn.Pairs().begin(), builtIn.Pairs().end());
        }
    }
    // With nothing stored at all, the built-in kinds are set up and saved straight away.
    if (EditorSourceOptions.SubKeys().empty()) {
        LoadDefaultEditorSourceOptions();
        EditorSourceOptions.SavePropValues();
    }
    MoveToOption(currentID);
}

void TEnvironmentOptions::LoadDefaultEditorSourceOptions() {
    auto update = Updating(EditorSourceOptions);
    // The check refuses an empty list, which the default option needs, and could find clashes
    // while the options are only partly filled in. It is back in force on return.
    const TScopedValue unchecked(FileExtensions.OnValidate, nullptr);
    for (const TBuiltInSourceOption& builtIn : BuiltIns) {
        const std::string id = builtIn.ID();
        // An existing option is reset in place, and options that are not built in stay.
        const int index = AddEditorSourceOption(id);
        const std::pair<TPropField*, TVariant> values[] = {
            {&SourceOptionName, builtIn.DisplayName},
            {&SourceOptionIDString, id},
            {&FileExtensions, builtIn.Extensions},
            {&TabStops, builtIn.Indent},
            {&BlockIndent, builtIn.Indent},
            {&SyntaxHighlighterID, Concat({"Quorvel.Highlighter.", builtIn.Highlighter})},
            {&SyntaxHighlight, id != DefaultSourceOptionID},
            {&AutoIndent, true},
            {&BackspaceUnindents, true},
            {&KeepTrailingBlanks, false},
            {&SmartTab, false},
            {&OptimalFill, builtIn.OptimalFill},
            {&UseTabCharacter, builtIn.UseTabs},
        };
        for (const auto& [field, value] : values)
            field->SetValueAt(index, value);
        FPairTables[id].assign(builtIn.Pairs().begin(), builtIn.Pairs().end());
    }
    SetCodeInsightOptions();
}

int TEnvironmentOptions::AddEditorSourceOption(std::string_view id) {
    // Comes before the test for an existing option, so that LoadEditorSourceOptions, which empties
    // the list itself, also drops the remembered index with the first option it adds.
    ResetLastCachedExtension();
    if (const int existing = EditorSourceOptions.IndexOfSubKey(id); existing >= 0)
        return existing;
    // It names a settings key and a file.
    if (id.empty() || std::ranges::any_of(id, IsPathDelimiter))
        throw EOptionError(Format("'%s' is not a valid name for a kind of source file", id));
    const int index = EditorSourceOptions.AddSubKey(id);
    LoadPairTable(index, ReadPairFile(id));
    Changed(TChangeGroup::Editor);
    return index;
}

void TEnvironmentOptions::DeleteEditorSourceOption(int index) {
    // A copy, since the list entry goes away below while the identifier is still needed.
    const std::string id = EditorSourceOptions.SubKeys().at(index);
    if (SameText(id, DefaultSourceOptionID))
        throw EOptionError("The default editor source option cannot be deleted");
    // The path has to be taken while the index still stands for this option. The stored key itself
    // remains until the next save.
    FDeletedSourceOptions.push_back(EditorSourceOptions.PathOf(index));
    FPairTables.erase(id);
    {
        auto update = Updating(EditorSourceOptions);
        EditorSourceOptions.SetKeyIndex(index);
        EditorSourceOptions.DeleteSubKey(index);
    }
    // Later options move down by one: after deleting index 2, a remembered 3 would select the
    // wrong option.
    ResetLastCachedExtension();
    Changed(TChangeGroup::Editor);
}

int TEnvironmentOptions::FindOptionForFileType(std::string_view fileName) const {
    // A file without an extension is also compared by its whole name, so "makefile" is found if a
    // list contains that word.
    const bool byName = ExtractFileExt(fileName).empty();
    // Stays 0 if no option has an empty list; if several do, the last one counts. Among options
    // that match, the first wins.
    int fallback = 0;
    for (int index = 0; index < EditorSourceOptions.SubKeyCount(); ++index) {
        const std::string extensions = FileExtensions.ValueAt(index);
        if (extensions.empty())
            fallback = index;
        else if (MatchExtensions(fileName, extensions) ||
                 (byName && IndexText(ExtractFileName(fileName), SplitList(extensions)) >= 0))
            return index;
    }
    return fallback;
}

void TEnvironmentOptions::MoveToOptionsForFileType(std::string_view fileName) {
    // An empty extension never counts as remembered, because such files are matched by name and
    // two of them may belong to different options.
    if (FLastExtension.empty() || !ExtMatch(fileName, FLastExtension)) {
        FLastKeyIndex = FindOptionForFileType(fileName);
        FLastExtension = ExtractFileExt(fileName);
    }
    // Done on a remembered extension too, as the selection may have been moved elsewhere in the
    // meantime.
    EditorSourceOptions.SetKeyIndex(FLastKeyIndex);
    if (fileName != ColorSampleFileName)
        SetCodeInsightOptions();
}

void TEnvironmentOptions::MoveToOption(std::string_view id) {
    EditorSourceOptions.SetKeyIndex(std::max(EditorSourceOptions.IndexOfSubKey(id), 0));
    SetCodeInsightOptions();
}

void TEnvironmentOptions::AddCodeInsightLanguage(std::string_view id) {
    const int index = CodeInsight.AddSubKey(id);
    // The first language to be added becomes the selected one, so a selection exists even if no
    // source option matches it.
    if (CodeInsight.KeyIndex() < 0)
        CodeInsight.SetKeyIndex(index);
    SetCodeInsightOptions();
}

// Languages are matched by the identifier of the source option. Without a match, the previous
// selection stays.
void TEnvironmentOptions::SetCodeInsightOptions() {
    if (const int current = EditorSourceOptions.KeyIndex(); current >= 0)
        if (const int language = CodeInsight.IndexOfSubKey(EditorSourceOptions.SubKeys()[current]); language >= 0)
            CodeInsight.SetKeyIndex(language);
}

std::string TEnvironmentOptions::GetExtensionsForTypeID(std::string_view id) const {
    const int index = EditorSourceOptions.IndexOfSubKey(id);
    return index >= 0 ? FileExtensions.ValueAt(index) : "";
}

const TTabRack& TEnvironmentOptions::GetTabRack() {
    // One rack is kept for each text. The map does not move its entries when it grows, which keeps
    // returned references valid.
    const auto [cached, added] = FTabRacks.try_emplace(TabStops.Value());
    // Text that cannot be parsed gives the rack of the default value. That default is parsed
    // whenever an entry is added and must itself be valid.
    if (added)
        cached->second = ParseTabRack(cached->first).value_or(*ParseTabRack(TabStops.DefaultValue().AsString()));
    return cached->second;
}

std::span<const TPairDesc> TEnvironmentOptions::GetPairTable() const {
    const int current = EditorSourceOptions.KeyIndex();
    // With no option selected, or no table for it, the answer is an empty span.
    const auto table = current >= 0 ? FPairTables.find(EditorSourceOptions.SubKeys()[current]) : FPairTables.end();
    return table == FPairTables.end() ? std::span<const TPairDesc>() : table->second;
}

void TEnvironmentOptions::LoadPairTable(int index, const TStrings& pairs) {
    std::vector<TPairDesc>& table = FPairTables[EditorSourceOptions.SubKeys().at(index)];
    table.clear();
    std::ranges::transform(pairs, std::back_inserter(table), ParsePair);
}

std::string TEnvironmentOptions::PairTableKey(int index) const {
    return JoinKey(EditorSourceOptions.PathOf(index), "Pair Table");
}

void TEnvironmentOptions::SavePairTables() const {
    for (const auto& [id, table] : FPairTables) {
        // Relies on each table having its sub-key, which is why DeleteEditorSourceOption erases
        // both.
        const std::string key = PairTableKey(EditorSourceOptions.IndexOfSubKey(id));
        std::vector<std::pair<std::string, std::string>> values;
        for (const TPairDesc& pair : table)
            values.emplace_back(Format("Pair%d", values.size()), PairText(pair));
        if (values == TRegistryIniFile(key).ReadSectionValues({}))
            continue;
        // Clears the key first, or a table cut from five pairs to three would leave Pair3 and
        // Pair4 behind. An empty table stores nothing, so the next load falls back on the pair
        // file or the built-in pairs.
        UserSettings().DeleteKey(key);
        for (const auto& [name, text] : values)
            UserSettings().Write(key, name, TSettingValue::String(text));
    }
}

}  // namespace tavrin
