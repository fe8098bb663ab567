/*
 * Supplies the editors for the kinds of option argument: lists, files, folders, enumerations,
 * booleans and numbers. Each stands between the text that the user sees and the text that is
 * stored, checks or converts it in SetValue, and leaves the writing to TOptionEditor::SetValue.
 * For those with a dialog, Edit passes the current value to DoEdit and stores the answer, if there
 * is one, through the same SetValue. InitOptionEditors must run before rows are made, as it ties
 * these classes to the argument types.
 */
#include "tavrin/build/option-editors/OptionValueEditors.h"

#include <algorithm>

#include "base/Encodings.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/Services.h"
#include "tavrin/build/configurations/ConfigurationIntf.h"
#include "tavrin/build/list-editors/InheritedListEditor.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/files/FileNames.h"
#include "tavrin/services/files/RootMacros.h"
#include "tavrin/services/startup/ModuleDirectoryServices.h"
#include "ui/Dialogs.h"

namespace tavrin {

namespace {

using enum TPropertyAttribute;

bool ToBool(std::string_view text) {
    if (const auto value = TryStrToBool(text))
        return *value;
    throw EConvertError(Format("'%s' is not a valid boolean value", text));
}

const char* BoolText(bool value) {
    return value ? "True" : "False";
}

bool CodePageExists(int codePage) {
    // 0 is the system's own; the others go by a name, not by their number.
    constexpr int alwaysThere[] = {0, 1200, 1201, 20127, 20866, 21866, 65000, 65001};
    constexpr int iso8859 = 28590;
    if (std::ranges::count(alwaysThere, codePage))
        return true;
    try {
        // The numbers 28591 to 28606 stand for parts 1 to 16, so 28605 is tried as "ISO-8859-15",
        // while 1252 is tried as "CP1252".
        const bool isIso = codePage > iso8859 && codePage <= iso8859 + 16;
        // The result does not matter: converting one letter shows whether the encoding is known,
        // as an unknown one ends in EConvertError.
        Transcode("a", "UTF-8", isIso ? Format("ISO-8859-%d", codePage - iso8859) : Format("CP%d", codePage));
        return true;
    } catch (const EConvertError&) {
        return false;
    }
}

bool UserInsists(const std::string& problem) {
    return MessageDlg(problem + ", do you wish to use this value?", TMsgDlgType::Warning, Yes | No) == Yes;
}

}  // namespace

TPropertyAttributes TDialogEditProperty::GetAttributes() {
    return TOptionEditor::GetAttributes() | Dialog;
}

void TDialogEditProperty::Edit() {
    if (FDisplay.Has(TPropertyDisplayOption::ReadOnly))
        return;
    // Without this test the dialog would open with the text "(not set)" as if it were the value.
    const bool hasValue = FDisplay.Has(TPropertyDisplayOption::FullEvaluate) || FConfig->HasValue(FOption->Name());
    // No answer means that the dialog was cancelled, and the option stays as it is. An empty
    // answer is stored.
    if (const auto value = DoEdit(hasValue ? GetEditValue().value_or("") : ""))
        SetValue(*value);
}

std::string TDialogEditProperty::ProjectFileName() const {
    return FProject ? FProject->GetFileName() : "";
}

// Lists

bool TListOptionEditor::CanMerge() const {
    const auto list = Supports<IOTAListArgument>(FOption->Argument());
    // "Inherit" needs a parent or an option set to inherit from. An option set itself qualifies
    // without either.
    return list && list->AllowsMerging() && FConfig &&
           (FConfig->GetParent() || FConfig->HasOptionSets() || InOptionSet());
}

char TListOptionEditor::Delimiter() const {
    const auto list = Supports<IOTAListArgument>(FOption->Argument());
    return list ? list->ValueDelimiter() : ';';
}

TStrings TListOptionEditor::GatheredValues() {
    TStrings items;
    for (const auto& row : {AggregateProperty(), EnvOptionProperty()})
        if (row)
            std::ranges::move(SplitList(row->GetEditValue().value_or(""), Delimiter()), std::back_inserter(items));
    return items;
}

TPropertyAttributes TListOptionEditor::GetAttributes() {
    TPropertyAttributes attributes = TDialogEditProperty::GetAttributes();
    // The "Inherit" row alone is reason enough to expand, even where the base class finds no
    // sub-rows.
    if (!FDisplay.Has(TPropertyDisplayOption::NoAggregateValues) && CanMerge())
        attributes |= SubProperties;
    return attributes;
}

TIPropertyArray TListOptionEditor::GetProperties() {
    TIPropertyArray rows = TOptionEditor::GetProperties();
    // Placed above the inherited and gathered rows.
    if (CanMerge() && !FDisplay.Has(TPropertyDisplayOption::NoShowMerge))
        rows.insert(rows.begin(), New<TMergeProperty>(Context()));
    return rows;
}

std::optional<std::string> TListOptionEditor::GetEditValue() {
    // Starts from ConfiguredValue and not from the base's GetEditValue, which would swap an empty
    // value for the gathered one. With "a;b" configured and "c" gathered this gives "a;b;c"; with
    // nothing configured it gives "c", without a leading delimiter.
    auto value = ConfiguredValue();
    if (value && ShowsGatheredValues())
        for (const std::string& item : GatheredValues())
            *value += value->empty() ? item : Delimiter() + item;
    return value;
}

void TListOptionEditor::SetValue(std::string_view value) {
    const bool paths = IsPathList(*FOption);
    TStrings items = SplitList(value, Delimiter());
    // Checked before anything is written, so a name that raises an error leaves the configuration
    // unchanged.
    if (paths)
        std::ranges::for_each(items, CheckValidFileName);
    // The same test as the list's dialog, which refuses an item it already holds.
    const auto same = [&](const std::string& a, const std::string& b) {
        return paths ? NativePath(a) == NativePath(b) : SameText(a, b);
    };
    TStrings distinct;
    // The first of equal items stays and the order is kept: "x;y;x" becomes "x;y".
    for (std::string& item : items)
        if (std::ranges::none_of(distinct, [&](const std::string& kept) { return same(kept, item); }))
            distinct.push_back(std::move(item));
    items = std::move(distinct);

    // GetEditValue appended these for display, so they come back with the edited text and would be
    // stored as the option's own. If "c" is gathered, "a;b;c;d" is stored as "a;b;d".
    for (const std::string& gathered : GatheredValues())
        std::erase_if(items, [&](const std::string& item) { return same(item, gathered); });
    TOptionEditor::SetValue(Join(items, std::string(1, Delimiter())));
}

std::optional<std::string> TListOptionEditor::DoEdit(const std::string&) {
    // The text that Edit passes is not used; the dialog works from the context and this editor.
    return InheritedListDialog(Context(), *this);
}

// Files and folders

void TFileOptionEditor::SetValue(std::string_view value) {
    CheckValidFileName(value);
    TOptionEditor::SetValue(value);
}

std::optional<std::string> TFileOptionEditor::DoEdit(const std::string& value) {
    const auto argument = Supports<IOTAFileNameArgument>(FOption->Argument());
    TFileDialog dialog{.Title = FOption->Description(),
                       .Filter = argument ? argument->Filter() : "",
                       .InitialDir = QualifyPath(ProjectFileName(), ExtractFileDir(value)),
                       .FileName = ExtractFileName(value)};
    const auto chosen = dialog.Open();
    // Stored relative to the project, so that the project can move with its files. Without a
    // project the full path stays, and a cancelled dialog gives no value.
    return chosen && FProject ? MakeRelativePath(ProjectFileName(), *chosen) : chosen;
}

std::optional<std::string> TDirectoryOptionEditor::DoEdit(const std::string& value) {
    const TNameValueHash properties = FProject ? FProject->GetProjectProperties() : TNameValueHash();
    // Macros are expanded just to find the folder to start in. The stored result is the chosen
    // path, without the macro.
    std::string start = QualifyPath(ProjectFileName(), ExpandRootMacro(value, &properties));
    if (value.empty() || !DirectoryExists(start))
        start = FProject ? ExtractFileDir(ProjectFileName())
                         : Service<IOTADirectoryServices>()->GetDefaultProjectsDirectory();

    const auto chosen = SelectDirectory(FOption->Description() + ":", start);
    if (!chosen)
        return std::nullopt;
    const std::string folder = IncludeTrailingPathDelimiter(*chosen);
    const std::string relative = FProject ? MakeRelativePath(ProjectFileName(), folder) : folder;
    // The project's own folder has an empty relative path, which would look like no folder at all.
    return relative.empty() ? "./" : relative;
}

// Enumerations

TPropertyAttributes TEnumOptionEditor::GetAttributes() {
    return TOptionEditor::GetAttributes() | ValueList;
}

std::optional<std::string> TEnumOptionEditor::GetEditValue() {
    const auto value = TOptionEditor::GetEditValue();
    const auto argument = Supports<IOTAEnumerationArgument>(FOption->Argument());
    const std::string description = value && argument ? argument->ValueDescription(*value) : "";
    // A value without a description, such as "(not set)", shows as it is.
    return description.empty() ? value : description;
}

TStrings TEnumOptionEditor::GetValues() {
    TStrings descriptions;
    if (const auto argument = Supports<IOTAEnumerationArgument>(FOption->Argument()))
        for (const auto& item : argument->Values())
            descriptions.push_back(item.Description);
    return descriptions;
}

// Expects a description, not the stored value. GetValues keeps the order of the argument's values,
// so one index serves both. An empty text is passed on, and one that fits no description is
// dropped silently.
void TEnumOptionEditor::SetValue(std::string_view value) {
    if (value.empty())
        TOptionEditor::SetValue(value);
    else if (const int index = IndexText(value, GetValues()); index >= 0)
        TOptionEditor::SetValue(As<IOTAEnumerationArgument>(FOption->Argument())->Values().at(index).Value);
}

void TEnumOptionEditor::Edit() {
    // Steps to the next value and from the last to the first. A text that is not in the list has
    // the index -1, so it leads to the first value as well.
    if (const TStrings values = GetValues(); !values.empty())
        SetValue(values[(IndexText(GetValue(), values) + 1) % std::ssize(values)]);
}

// Booleans

TPropertyAttributes TBooleanOptionEditor::GetAttributes() {
    return TEnumOptionEditor::GetAttributes() | CheckBox;
}

std::optional<std::string> TBooleanOptionEditor::GetEditValue() {
    // Bypasses the enumeration's descriptions and any gathered value, as the check box needs the
    // plain stored boolean.
    return ConfiguredValue();
}

void TBooleanOptionEditor::SetValue(std::string_view value) {
    // Accepted spellings are stored in one form, that of MSBoolStrs; other text is ignored.
    if (value.empty())
        TOptionEditor::SetValue(value);
    else if (const auto on = TryStrToBool(value))
        TOptionEditor::SetValue(MSBoolStrs[*on]);
}

void TBooleanOptionEditor::Edit() {
    // A value that is not set or can't be read counts as off, so the first toggle turns it on.
    SetValue(BoolText(!TryStrToBool(GetValue()).value_or(false)));
}

void TExclusiveBooleanOptionEditor::SetValue(std::string_view value) {
    // Text that is no boolean raises an error here, before any option of the set has changed.
    const bool off = !value.empty() && !ToBool(value);
    // An option that is on can't be turned off directly, as that would leave the set without a
    // choice. It goes off when another one is turned on.
    if (!ValidForCurrentPlatform() || (off && FConfig->GetBoolean(FOption->Name())))
        return;
    TBooleanOptionEditor::SetValue(value);
    if (off)
        return;
    // Written straight to the configuration, because an editor's own SetValue would refuse to turn
    // off the one that is on. If A is on and B is set, B becomes true and A false. Clearing one
    // option clears the others too.
    for (const std::string& other : OptionNames())
        if (!SameText(other, FOption->Name()))
            FConfig->SetValue(other, value.empty() ? "" : MSBoolStrs[false]);
}

TPropertyAttributes TMergeProperty::GetAttributes() {
    // The row is made from the same option as the list above it, so it must not offer sub-rows
    // again. SetValue does not look at the ReadOnly set here.
    return (TBooleanOptionEditor::GetAttributes() - SubProperties) | ReadOnly;
}

std::optional<std::string> TMergeProperty::GetEditValue() {
    // The flag is kept beside the list's value under the same option name, so changing one leaves
    // the other alone.
    return BoolText(FConfig->GetMerged(FOption->Name()));
}

void TMergeProperty::SetValue(std::string_view value) {
    // An empty text raises an error here, whereas the other boolean editors pass it on to clear
    // the option.
    FConfig->SetMerged(FOption->Name(), ToBool(value));
}

// Numbers

void TNumberOptionEditor::SetValue(std::string_view value) {
    // An empty text skips the limits, so an option can be cleared even if 0 is out of range.
    if (value.empty())
        return TOptionEditor::SetValue(value);
    // Read as 64 bits, so that a number such as 4294967296 still gets as far as the limits and
    // their clearer message.
    const auto number = TryStrToInt64(value);
    if (!number)
        throw EOptionEditorsError(Format("'%s' is not a valid integer value", value));
    const auto limits = Supports<IOTAIntegerArgument>(FOption->Argument());
    // Both limits are allowed values: with 0 and 100, "100" passes and "101" does not. An argument
    // without limits takes any number that could be read.
    if (limits && (*number < limits->LowerLimit() || *number > limits->UpperLimit()))
        throw EOptionEditorsError(Format("%s must be an integer between %s and %s", FOption->Description(),
                                         LimitText(limits->LowerLimit()), LimitText(limits->UpperLimit())));
    TOptionEditor::SetValue(StoredForm(value, *number));
}

void TCodePageOptionEditor::SetValue(std::string_view value) {
    // Empty stands for 0, the system's code page, and passes the test below, but is stored as
    // empty. Text that is no number becomes -1 and is refused with a message; the old value stays.
    const int codePage = value.empty() ? 0 : StrToIntDef(value, -1);
    if (codePage < 0)
        ShowError("Codepage must be an unsigned integer");
    else if (CodePageExists(codePage) || UserInsists(Format("Codepage %d is not installed on this machine", codePage)))
        TOptionEditor::SetValue(value);
}

void TQccCodePageOptionEditor::SetValue(std::string_view value) {
    // Numbers get the checks of the base class. A negative one such as "-5" is treated as an
    // encoding name instead.
    if (value.empty() || StrToIntDef(value, -1) >= 0)
        TCodePageOptionEditor::SetValue(value);
    else if (IndexText(value, {"UTF8", "UTF-8"}) >= 0)
        TOptionEditor::SetValue("UTF-8");
    else if (UserInsists(Format("Encoding name %s is not used on this machine", value)))
        TOptionEditor::SetValue(value);
}

void InitOptionEditors() {
    using enum TOTAOptionArgumentType;
    // With no name these are the fallback for their argument types, so an editor registered under
    // an option's name comes first, whichever was registered earlier.
    RegisterOptionEditor<TListOptionEditor>({}, {StringList, FileList, DirectoryList});
    RegisterOptionEditor<TFileOptionEditor>({}, Filename);
    RegisterOptionEditor<TDirectoryOptionEditor>({}, Directory);
    RegisterOptionEditor<TEnumOptionEditor>({}, Enumeration);
    RegisterOptionEditor<TOptionEditor>({}, String);
    RegisterOptionEditor<TNumberOptionEditor>({}, Number);
    RegisterOptionEditor<TDecimalNumberOptionEditor>({}, DecimalNumber);
    // An option without an argument is a plain switch, on or off.
    RegisterOptionEditor<TBooleanOptionEditor>({}, None);
}

}  // namespace tavrin
