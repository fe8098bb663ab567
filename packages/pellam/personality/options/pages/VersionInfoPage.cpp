/*
 * Shows a project's version resource for editing: the include and auto-increment boxes, four
 * version numbers, module attributes, a locale and a grid of key and value pairs. Load copies the
 * manager's VersionInfo into the controls and Store copies them back, with Validate judging the
 * locale text in between. The controls are also tied to the grid: a changed number rewrites the
 * FileVersion key, and two of the attribute boxes add or remove a key of their own. The page is
 * described by a constant table, whose names the constructor uses to find captions and groups, and
 * it is registered under the class name in that description.
 */
#include <QHeaderView>
#include <QTableWidget>

#include "base/Format.h"
#include "pellam/personality/options/ProjOptsManager.h"
#include "pellam/personality/options/pages/OptionPages.h"
#include "tavrin/projects/project/ProjectIntf.h"
#include "tavrin/services/resources/Locales.h"
#include "tavrin/services/ui/Verify.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"

namespace pellam {
namespace {

/// The keys of a version resource with their values. Only the values can be edited, and required keys stay.
class TVerInfoStringGrid : public QTableWidget {
public:
    TVerInfoStringGrid() : QTableWidget(0, 2) {
        setHorizontalHeaderLabels({"Key", "Value"});
        horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        horizontalHeader()->setStretchLastSection(true);
        horizontalHeader()->setHighlightSections(false);
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
        setSelectionMode(SingleSelection);
        setTabKeyNavigation(false);
        // A value opens for editing as soon as the user comes to it, as a row's value does on the other pages.
        setEditTriggers(AllEditTriggers);

        auto* menu = new TMenu("VersionKeysMenu", {}, this);
        menu->Add({.Name = "AddKey1", .Caption = "&Add Key", .Execute = [this] { AddKey(); }});
        // The test for a current row comes first, because Cell would otherwise read an item that
        // does not exist at row -1.
        menu->Add({.Name = "RemoveKey1",
                   .Caption = "&Remove Key",
                   .Execute = [this] { removeRow(currentRow()); },
                   .Enabled = [this] { return currentRow() >= 0 && !IsRequiredVersionField(Cell(currentRow(), 0)); }});
        SetPopupMenu(this, menu);
    }

    // Gives one "key=value" line for each row, in row order. SetValue and ShowKeyWith rely on
    // this: an index found in the list is used directly as a row number of the table.
    TStringList Keys() const {
        TStringList keys;
        for (int row = 0; row < rowCount(); ++row)
            keys.Add(Concat({Cell(row, 0), "=", Cell(row, 1)}));
        return keys;
    }

    // Goes through SetValue, so a key that occurs twice in the list ends up as one row, at the
    // first one's place and with the last one's value.
    void SetKeys(const TStringList& keys) {
        setRowCount(0);
        for (const std::string& line : keys)
            SetValue(NameOf(line), ValueOf(line));
    }

    /// Answers the key's row, which is added if need be.
    int SetValue(std::string_view key, std::string_view value) {
        int row = Keys().IndexOfName(key);
        if (row < 0) {
            // A new row has no items at all, and Keys reads both cells without a check. Both must
            // therefore be set before anything asks for the keys again.
            insertRow(row = rowCount());
            setItem(row, 0, new QTableWidgetItem(ToQt(key)));
            // Leaving out Qt::ItemIsEditable is what keeps the key column read-only in spite of
            // the table's edit triggers.
            item(row, 0)->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        }
        // The table owns its items and deletes the one that is replaced here, so no pointer to a
        // value item may be kept across a call.
        setItem(row, 1, new QTableWidgetItem(ToQt(value)));
        return row;
    }

private:
    std::string Cell(int row, int column) const { return FromQt(item(row, column)->text()); }

    void AddKey() {
        // A cancelled dialog and a blank name both end as an empty string, and nothing is added.
        const std::string key = Trim(InputQuery("Add Key", "&Key name:").value_or(""));
        if (ContainsStr(key, "="))
            throw Exception("The name of a key cannot contain \"=\"");
        // A key that is already there is given back its own value, so adding it again only moves
        // the user to its row. An "=" had to be refused above because the lines from Keys are
        // split at that sign.
        if (!key.empty())
            setCurrentCell(SetValue(key, Keys().Value(key)), 1);
    }
};

using K = TControlKind;
// The names must match those that the constructor and the fields below pass to Group, FieldLabel
// and CheckBox. The last text of a label is the name of the control that it stands beside, as
// "MVN1" for the major version.
constexpr TDescribedControl VersionControls[] = {
    {K::CheckBox, "cbIncludeVerInfo", "Include &version information in project"},
    {K::Group, "gbVersionNumber", "Module version number"},
    {K::Label, "", "&Major version", "gbVersionNumber", "MVN1"},
    {K::Label, "", "Mi&nor version", "gbVersionNumber", "MVN2"},
    {K::Label, "", "&Release", "gbVersionNumber", "MVN3"},
    {K::Label, "", "&Build", "gbVersionNumber", "MVN4"},
    {K::CheckBox, "cbIncBuildNum", "&Auto-increment build number", "gbVersionNumber"},
    {K::Group, "gbModuleAttributes", "Module attributes"},
    {K::CheckBox, "DebugBuild", "&Debug build", "gbModuleAttributes"},
    {K::CheckBox, "PreRelease", "Pre-r&elease", "gbModuleAttributes"},
    {K::CheckBox, "SpecialBuild", "&Special build", "gbModuleAttributes"},
    {K::CheckBox, "PrivateBuild", "&Private build", "gbModuleAttributes"},
    {K::CheckBox, "DLL", "Shared &library", "gbModuleAttributes"},
    {K::Group, "gbLanguage", "Language"},
    {K::Label, "", "Locale &ID:", "gbLanguage", "LangID"},
};
constexpr TPageDescription VersionPage{"TVersionInfoPage", "Version Info", {}, 1740, VersionControls};

class TVersionInfoPage : public TProjectPage {
public:
    TVersionInfoPage() : TProjectPage(VersionPage) {
        const TPageDescription& d = VersionPage;
        for (const TLocaleData& locale : KnownLocales())
            FLanguage->addItem(ToQt(locale.Name));
        // Typed text is looked up by Locale and must not become an entry of the list when the user
        // presses Enter.
        FLanguage->setInsertPolicy(QComboBox::NoInsert);
        // The arrays are filled by their member initializers before this body runs, so the
        // controls exist here. The bindings copy only the pointers.
        const auto [major, minor, release, build] = FNumbers;
        const auto [debug, preRelease, special, isPrivate, dll] = FAttributes;
        auto* details = Panel(Column{
            Group(d, "gbVersionNumber",
                  Column{Row{Column{FieldLabel(d, "MVN1"), major}, Column{FieldLabel(d, "MVN2"), minor},
                             Column{FieldLabel(d, "MVN3"), release}, Column{FieldLabel(d, "MVN4"), build}},
                         FAutoIncrement}),
            Row{Group(d, "gbModuleAttributes", Grid{{debug, special}, {preRelease, isPrivate}, {dll}}),
                Stretch(Group(d, "gbLanguage", Column{FieldLabel(d, "LangID"), FLanguage, FLocaleLabel, Stretch()}))},
            Stretch(FGrid)});
        SetBody(Column{FInclude, Stretch(details)});
        EnableWith(FInclude, {details});

        // Numbers 1, 2, 0 and 45 give FileVersion=1.2.0.45. A value typed into that row by hand
        // stays until one of the four numbers changes again.
        OnChange({major, minor, release, build}, [this] { FGrid->SetValue("FileVersion", VersionText()); });
        OnChange({FLanguage}, [this] { SetText(FLocaleLabel, LocaleCode()); });
        ShowKeyWith(special, "SpecialBuild");
        ShowKeyWith(isPrivate, "PrivateBuild");
    }

private:
    void Load(TProjOptsManager& manager, const TProjectOptionsMessage&) override {
        const TVersionInfo& info = manager.VersionInfo;
        FInclude->setChecked(info.IncludeVersionInfo);
        FAutoIncrement->setChecked(info.AutoIncBuildNum);
        const uint32_t numbers[] = {info.MajorVersion(), info.MinorVersion(), info.Release(), info.Build()};
        for (size_t index = 0; index < FNumbers.size(); ++index)
            FNumbers[index]->setValue(static_cast<int>(numbers[index]));
        // The position in FAttributes is cast to the enumeration, so the box at index 2,
        // SpecialBuild, shows the attribute whose value is 2. Store uses the same cast, and both
        // orders must change together.
        for (size_t index = 0; index < FAttributes.size(); ++index)
            FAttributes[index]->setChecked(info.ModuleAttribs.Has(static_cast<TModuleAttrib>(index)));
        // Set before the combo box is touched, because Locale compares the typed number with it.
        FStoredLocale = info.Locale();
        const TLocaleData& locale = GetLocaleData(FStoredLocale);
        FLanguage->setCurrentIndex(-1);
        // The lookup can answer with a record for another locale, hence the comparison of Ids. A
        // number that is not known is shown as digits, which Locale accepts again because it
        // equals FStoredLocale.
        SetText(FLanguage, locale.Id == FStoredLocale ? std::string(locale.Name) : std::to_string(FStoredLocale));
        // The keys come last and replace the whole grid, so the stored ones win over anything the
        // change handlers put there while the controls above were being set.
        FGrid->SetKeys(info.Keys);

        if (const auto project = manager.Project()) {
            const auto resource = Supports<IProjectResource>(project);
            // Version information needs a resource that the project refers to, and a package
            // cannot have it switched here. Without a project the box is left as it was.
            FInclude->setEnabled(resource && resource->GetHasResourceRef() &&
                                 project->GetModuleTarget() != TModuleTarget::Package);
        }
    }

    void Store(TProjOptsManager& manager, const TProjectOptionsMessage&) override {
        TVersionInfo& info = manager.VersionInfo;
        info.IncludeVersionInfo = FInclude->isChecked();
        info.AutoIncBuildNum = FAutoIncrement->isChecked();
        info.SetMajorVersion(FNumbers[0]->value());
        info.SetMinorVersion(FNumbers[1]->value());
        info.SetRelease(FNumbers[2]->value());
        info.SetBuild(FNumbers[3]->value());
        for (size_t index = 0; index < FAttributes.size(); ++index)
            info.ModuleAttribs.Set(static_cast<TModuleAttrib>(index), FAttributes[index]->isChecked());
        // The fallback matters when the version information is switched off: Validate then lets
        // any text through, and the number from the last Load is kept.
        info.SetLocale(Locale().value_or(FStoredLocale));
        info.Keys = FGrid->Keys();
    }

    // Text that names no locale is an error only while the information is included. The focus goes
    // to the field before the message, so the user is there when it closes.
    bool Validate() override {
        if (!FInclude->isChecked() || Locale())
            return true;
        FocusControl(FLanguage);
        ShowError(Format("\"%s\" is an invalid Locale ID", Text(FLanguage)));
        return false;
    }

    /// The one whose name or number is typed. The project's own passes even if the IDE does not know it.
    std::optional<uint32_t> Locale() const {
        const std::string text = Text(FLanguage);
        // Text that is no number gives an empty optional, which equals no Id, so only the
        // comparison of names can then match.
        const auto number = TryStrToInt64(text);
        for (const TLocaleData& locale : KnownLocales())
            if (SameText(locale.Name, text) || number == locale.Id)
                return locale.Id;
        return number == FStoredLocale ? std::optional(FStoredLocale) : std::nullopt;
    }

    /// The chosen language as the environment names it ("de_DE"); the resource's own number is no name of this system.
    std::string LocaleCode() const {
        const auto locale = Locale();
        // With no valid locale the lookup still runs, with 0, but the test of the optional below
        // makes the label empty.
        const TLocaleData& known = GetLocaleData(locale.value_or(0));
        return locale && known.Id == *locale ? std::string(known.Code) : std::string();
    }

    std::string VersionText() const {
        return Format("%d.%d.%d.%d", FNumbers[0]->value(), FNumbers[1]->value(), FNumbers[2]->value(),
                      FNumbers[3]->value());
    }

    /// The key is there while the box is ticked, and comes back with the value that it had.
    void ShowKeyWith(QCheckBox* box, const std::string& key) {
        OnChange({box}, [this, box, key] {
            const TStringList keys = FGrid->Keys();
            // The value has to be taken before removeRow discards it. Tick the box, type "beta",
            // untick it and tick it again, and "beta" is back. If the key has no row when the box
            // is unticked, the index is negative and Qt removes nothing.
            if (keys.IndexOfName(key) >= 0)
                FKeptValues[key] = keys.Value(key);
            if (box->isChecked())
                FGrid->SetValue(key, FKeptValues[key]);
            else
                FGrid->removeRow(keys.IndexOfName(key));
        });
    }

    QCheckBox* FInclude = CheckBox(VersionPage, "cbIncludeVerInfo");
    QCheckBox* FAutoIncrement = CheckBox(VersionPage, "cbIncBuildNum");
    // The upper limit keeps each part of the version within 16 bits.
    std::array<QSpinBox*, 4> FNumbers{SpinBox("MVN1", 0, UINT16_MAX, 1), SpinBox("MVN2", 0, UINT16_MAX),
                                      SpinBox("MVN3", 0, UINT16_MAX), SpinBox("MVN4", 0, UINT16_MAX)};
    /// By TModuleAttrib.
    std::array<QCheckBox*, 5> FAttributes{CheckBox(VersionPage, "DebugBuild"), CheckBox(VersionPage, "PreRelease"),
                                          CheckBox(VersionPage, "SpecialBuild"), CheckBox(VersionPage, "PrivateBuild"),
                                          CheckBox(VersionPage, "DLL")};
    QComboBox* FLanguage = EditableComboBox("LangID");
    QLabel* FLocaleLabel = Label("LocaleLabel");
    TVerInfoStringGrid* FGrid = Named<TVerInfoStringGrid>("ValueGrid");
    uint32_t FStoredLocale = 0;
    // Values of the keys that ShowKeyWith took out of the grid, by key. They last as long as the
    // page and are not stored in the project.
    TTextMap<std::string> FKeptValues;
};

}  // namespace

TPropertySheet* NewVersionInfoPage() {
    return new TVersionInfoPage;
}

// Description and factory are registered under one class name, so that the page can be made from
// its description.
void RegisterVersionInfoPage() {
    RegisterPageDescription(VersionPage);
    RegisterPropertySheetClass(VersionPage.ClassName, NewVersionInfoPage);
}

}  // namespace pellam
