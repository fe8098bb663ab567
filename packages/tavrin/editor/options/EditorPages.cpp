#include "tavrin/editor/options/EditorPages.h"

#include "base/Format.h"
#include "controls/PropControls.h"
#include "controls/PropertySheets.h"
#include "plugin-api/EditorServices.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

struct ESourceFileTypeException : Exception {
    using Exception::Exception;
};

QCheckBox* Check(const TPageDescription& page, std::string_view name, TBooleanPropField& field) {
    return new TPropCheckBox(name, page.CaptionOf(name), field);
}

using K = TControlKind;

constexpr TDescribedControl EditorControls[] = {
    {K::Group, "gbEditorOptions", "Editor options"},
    {K::CheckBox, "eoInsert", "&Insert mode", "gbEditorOptions"},
    {K::CheckBox, "eoGroupUndo", "&Group undo", "gbEditorOptions"},
    {K::CheckBox, "eoUndoAfterSave", "Undo after sa&ve", "gbEditorOptions"},
    {K::CheckBox, "eoCursorBeyondEOF", "Cursor beyond &EOF", "gbEditorOptions"},
    {K::CheckBox, "eoDoubleClickLine", "&Double click line", "gbEditorOptions"},
    {K::CheckBox, "eoPersistentBlocks", "&Persistent blocks", "gbEditorOptions"},
    {K::CheckBox, "eoOverwriteBlocks", "Over&write blocks", "gbEditorOptions"},
    {K::CheckBox, "eoForceCutCopyEnabled", "&Force cut and copy enabled", "gbEditorOptions"},
    {K::CheckBox, "eoEnableElisions", "Code foldi&ng", "gbEditorOptions"},
    {K::CheckBox, "eoBraceMatchHighlight", "&Highlight brace pairs", "gbEditorOptions"},
    {K::CheckBox, "eoFindTextAtCursor", "Find te&xt at cursor", "gbEditorOptions"},
    {K::CheckBox, "eoFindAutoCompletes", "&Auto-complete text to find", "gbEditorOptions"},
    {K::CheckBox, "eoShowAllSearchMatches", "&Show all search matches", "gbEditorOptions"},
    {K::CheckBox, "eoSearchWrapAround", "Au&to search wrap around", "gbEditorOptions"},
    {K::CheckBox, "eoBriefRegExp", "&BRIEF regular expressions", "gbEditorOptions"},
    {K::CheckBox, "eoPreserveLineEnds", "P&reserve line ends", "gbEditorOptions"},
    {K::CheckBox, "eoCreateBackupFile", "&Create backup files", "gbEditorOptions"},
    {K::CheckBox, "eoAskToReloadModFiles", "Ask to reload &modified files", "gbEditorOptions"},
    {K::Label, "", "Undo &limit:", "", "eoUndoLimit"},
    {K::Label, "", "File bac&kup limit:", "", "eoFileBackupLevel"},
    {K::Label, "", "Edit&or preset:", "", "SpeedSetting"},
};
constexpr TPageDescription EditorPage{"TEditorOptions", EditorOptionsArea, {}, 1850, EditorControls};

constexpr TDescribedControl SourceControls[] = {
    {K::Label, "", "Source &file type:", "", "cmbxSourceFileType"},
    {K::Button, "btnNew", "&New..."},
    {K::Button, "btnDelete", "&Delete"},
    {K::Label, "", "&Extensions:", "", "eoHighlightExts"},
    {K::Group, "gbOptions", "Options"},
    {K::CheckBox, "eoAutoIndentMode", "&Auto indent mode", "gbOptions"},
    {K::CheckBox, "eoUseTabChar", "Use tab cha&racter", "gbOptions"},
    {K::CheckBox, "eoSmartTab", "S&mart tab", "gbOptions"},
    {K::CheckBox, "eoCursorInTabs", "&Cursor through tabs", "gbOptions"},
    {K::CheckBox, "eoOptimalFill", "&Optimal fill", "gbOptions"},
    {K::CheckBox, "eoBackspaceUnindents", "Backspace &unindents", "gbOptions"},
    {K::CheckBox, "eoKeepTrailingBlanks", "&Keep trailing blanks", "gbOptions"},
    {K::CheckBox, "eoShowTabChar", "Show ta&b character", "gbOptions"},
    {K::CheckBox, "eoShowSpaceChar", "Show s&pace character", "gbOptions"},
    {K::CheckBox, "eoShowLineBreaks", "Sho&w line breaks", "gbOptions"},
    {K::CheckBox, "eoHighlightCurrentLine", "&Highlight current line", "gbOptions"},
    {K::CheckBox, "eoUseSyntaxHighlight", "Use &syntax highlight", "gbOptions"},
    {K::Label, "", "S&yntax highlighter:", "", "cmbxSyntaxHighlighter"},
    {K::Label, "", "Block &indent:", "", "eoBlockIndent"},
    {K::Label, "", "&Tab stops:", "", "eoTabRack"},
};
constexpr TPageDescription SourcePage{"TEditorSourceOptionsPg", "Source Options", EditorOptionsArea, 1851,
                                      SourceControls};

constexpr TDescribedControl DisplayControls[] = {
    {K::Group, "gbDisplay", "Display"},
    {K::CheckBox, "eoBriefCursors", "BRIEF &cursor shapes", "gbDisplay"},
    {K::CheckBox, "cbSortPagesMenu", "S&ort popup pages menu", "gbDisplay"},
    {K::CheckBox, "eoFullZoom", "&Zoom to full screen", "gbDisplay"},
    {K::CheckBox, "eoShowImageOnTabs", "S&how image on tabs", "gbDisplay"},
    {K::Group, "gbMarginGutter", "Margin and gutter"},
    {K::CheckBox, "eoLineOnMargin", "&Visible right margin", "gbMarginGutter"},
    {K::Label, "", "Right &margin:", "gbMarginGutter", "eoRightMargin"},
    {K::CheckBox, "eoVisibleGutter", "Visible &gutter", "gbMarginGutter"},
    {K::Label, "", "Gutter &width:", "gbMarginGutter", "eoGutterWidth"},
    {K::CheckBox, "ShowLineNumbers", "Show line &numbers", "gbMarginGutter"},
    {K::CheckBox, "eoNumberAllLines", "Number &all lines", "gbMarginGutter"},
    {K::Label, "", "Editor &font:", "", "FontName"},
    {K::Label, "", "&Size:", "", "FontSize"},
    {K::Label, "lbSample", "Sample:"},
    {K::Label, "FontSample", "AaBbYyZz"},
};
constexpr TPageDescription DisplayPage{"TEditorDisplay", "Display", EditorOptionsArea, 1900, DisplayControls};

QComboBox* History(std::string_view name, std::string_view list, TPropField& field) {
    auto* combo = new THistoryPropComboBox(name, EnvironmentOptions().HistoryLists, list);
    combo->SetField(&field);
    return combo;
}

/// A number in a row of its own takes the room that it needs, not the width of the page.
TLayoutItem Short(QWidget* field) {
    field->setSizePolicy(QSizePolicy::Fixed, field->sizePolicy().verticalPolicy());
    return Row{field, Stretch()};
}

class TEditorOptions : public TPropertySheet {
public:
    TEditorOptions() : TPropertySheet(EditorPage) {
        auto& o = EnvironmentOptions();
        const TPageDescription& d = EditorPage;
        const Column left{Check(d, "eoInsert", o.InsertMode),
                          Check(d, "eoGroupUndo", o.GroupUndo),
                          Check(d, "eoUndoAfterSave", o.UndoAfterSave),
                          Check(d, "eoCursorBeyondEOF", o.CursorAfterEOF),
                          Check(d, "eoDoubleClickLine", o.DoubleClickLine),
                          Check(d, "eoPersistentBlocks", o.PersistentBlocks),
                          Check(d, "eoOverwriteBlocks", o.OverwriteBlocks),
                          Check(d, "eoForceCutCopyEnabled", o.CutCopyEnabled),
                          Check(d, "eoEnableElisions", o.EnableElisions)};
        const Column right{Check(d, "eoBraceMatchHighlight", o.HighlightBracePairs),
                           Check(d, "eoFindTextAtCursor", o.FindTextAtCursor),
                           Check(d, "eoFindAutoCompletes", o.FindAutoCompletes),
                           Check(d, "eoShowAllSearchMatches", o.ShowAllSearchMatches),
                           Check(d, "eoSearchWrapAround", o.SearchWrapAround),
                           Check(d, "eoBriefRegExp", o.BRIEFRegEx),
                           Check(d, "eoPreserveLineEnds", o.PreserveLineEnds),
                           Check(d, "eoCreateBackupFile", o.CreateBackup),
                           Check(d, "eoAskToReloadModFiles", o.AskToReloadModifiedFiles)};
        SetBody(Column{
            Group(d, "gbEditorOptions", Row{left, right}),
            Form{{FieldLabel(d, "eoUndoLimit"), Short(History("eoUndoLimit", "hlUndoLimit", o.UndoLimit))},
                 {FieldLabel(d, "eoFileBackupLevel"), Short(new TPropSpinBox("eoFileBackupLevel", o.FileBackupLevel))},
                 {FieldLabel(d, "SpeedSetting"), SpeedSettingBox()}},
            Stretch()});
        OnAccept([&o] { o.EditorOptions.SavePropValues(); });
    }

private:
    QComboBox* SpeedSettingBox() {
        TStrings names, captions;
        const auto editors = Service<IOTAEditorServices>();
        const auto options = editors ? editors->GetEditOptions() : nullptr;
        for (const auto& setting : options ? options->GetSpeedSettings() : std::vector<Ref<IOTASpeedSetting>>{}) {
            names.push_back(setting->GetName());
            captions.push_back(setting->GetDisplayName());
        }
        auto* box =
            ComboBox("SpeedSetting", captions, IndexText(EnvironmentOptions().EditorSpeedSetting.Value(), names));
        Connect(box, &QComboBox::activated, this, [names](int index) {
            Service<IOTAEditorServices>()->GetEditOptions()->SetSpeedSetting(names.at(index));
        });
        return box;
    }
};

/// Its controls show the file type that is current in the source options.
class TEditorSourceOptionsPg : public TPropertySheet {
public:
    TEditorSourceOptionsPg() : TPropertySheet(SourcePage) {
        const TPageDescription& d = SourcePage;
        auto* useTabs = Check(d, "eoUseTabChar", FOptions.UseTabCharacter);
        auto* smartTab = Check(d, "eoSmartTab", FOptions.SmartTab);
        auto* highlight = Check(d, "eoUseSyntaxHighlight", FOptions.SyntaxHighlight);
        const Column left{Check(d, "eoAutoIndentMode", FOptions.AutoIndent),
                          useTabs,
                          smartTab,
                          Check(d, "eoCursorInTabs", FOptions.CursorInTabs),
                          Check(d, "eoOptimalFill", FOptions.OptimalFill),
                          Check(d, "eoBackspaceUnindents", FOptions.BackspaceUnindents)};
        const Column right{Check(d, "eoKeepTrailingBlanks", FOptions.KeepTrailingBlanks),
                           Check(d, "eoShowTabChar", FOptions.ShowTabCharacter),
                           Check(d, "eoShowSpaceChar", FOptions.ShowSpaceCharacter),
                           Check(d, "eoShowLineBreaks", FOptions.ShowLineBreaks),
                           Check(d, "eoHighlightCurrentLine", FOptions.HighlightCurrentLine),
                           highlight};
        SetBody(Column{Form{{FieldLabel(d, "cmbxSourceFileType"),
                             Row{Stretch(FTypes), Button(d, "btnNew", [this] { NewType(); }), FDelete}},
                            {FieldLabel(d, "eoHighlightExts"), FExtensions}},
                       Group(d, "gbOptions", Row{left, right}),
                       Form{{FieldLabel(d, "cmbxSyntaxHighlighter"), FHighlighters},
                            {FieldLabel(d, "eoBlockIndent"),
                             Short(History("eoBlockIndent", "hlBlockIndent", FOptions.BlockIndent))},
                            {FieldLabel(d, "eoTabRack"), History("eoTabRack", "hlTabStops", FOptions.TabStops)}},
                       Stretch()});

        for (int index = 0; index < Highlighters().GetHighlighterCount(); ++index)
            FHighlighters->addItem(ToQt(Highlighters().GetHighlighter(index)->GetName()));
        FillTypes(std::max(FOptions.EditorSourceOptions.KeyIndex(), 0));

        EnableWith(highlight, {FHighlighters});
        Connect(useTabs, &QCheckBox::clicked, this, [this](bool on) { Exclude(on, FOptions.SmartTab); });
        Connect(smartTab, &QCheckBox::clicked, this, [this](bool on) { Exclude(on, FOptions.UseTabCharacter); });
        Connect(FTypes, &QComboBox::activated, this, &TEditorSourceOptionsPg::SelectType);
        Connect(FHighlighters, &QComboBox::activated, this,
                [this](int index) { Type()->SetSyntaxHighlighter(Highlighters().GetHighlighter(index)); });
        OnShow.Add([this] { SelectType(FTypes->currentIndex()); });  // Opening a file makes its type the current one.
        OnAccept([this] { FOptions.EditorSourceOptions.SavePropValues(); });
    }

private:
    static void Exclude(bool on, TBooleanPropField& other) {
        if (on)
            other.SetValue(false);
    }

    Ref<IOTAEditOptions> Type() const { return FServices->GetEditOptionsIndex(FTypes->currentIndex()); }
    THighlightManager& Highlighters() const { return *FHighlighterList; }

    void FillTypes(int selected) {
        TStrings names;
        for (int index = 0; index < FServices->GetEditOptionsCount(); ++index)
            names.push_back(FServices->GetEditOptionsIndex(index)->GetOptionsName());
        SetItems(FTypes, names);
        SelectType(selected);
    }

    void SelectType(int index) {
        CommitPropControls(*this);
        FTypes->setCurrentIndex(index);
        FOptions.EditorSourceOptions.SetKeyIndex(index);
        const bool isDefault = SameText(Type()->GetOptionsIDString(), DefaultSourceOptionID);
        FExtensions->setEnabled(!isDefault);
        FDelete->setEnabled(!isDefault);
        FHighlighters->setCurrentIndex(Highlighters().LookupHighlighter(FOptions.SyntaxHighlighterID.Value()));
    }

    void NewType() {
        const auto name = InputQuery("New source file type", "Enter a name for the source file type:");
        if (!name)
            return;
        if (Trim(*name).empty())
            throw ESourceFileTypeException("The name must not be blank");
        if (ContainsStr(*name, "\\"))
            throw ESourceFileTypeException(Format("The name \"%s\" contains invalid characters", *name));
        if (FServices->GetEditOptions(*name) || std::ranges::count(Items(FTypes), *name) > 0)
            throw ESourceFileTypeException(Format("The name \"%s\" is already in use", *name));
        const auto type = FServices->AddEditOptions(*name);
        type->SetOptionsName(*name);
        type->SetExtensions({});
        type->SetOptionValue(TOTABufferOption::SyntaxHighlight, false);
        FillTypes(type->GetOptionsIndex());
        FocusControl(FExtensions);
    }

    void DeleteType() {
        FServices->DeleteEditOptions(Type()->GetOptionsIDString());
        FillTypes(0);
    }

    TEnvironmentOptions& FOptions = EnvironmentOptions();
    const Ref<IOTAEditorServices> FServices = Service<IOTAEditorServices>();
    const Ref<THighlightManager> FHighlighterList = As<THighlightManager>(QuorvelIDEServices);
    QComboBox* FTypes = ComboBox("cmbxSourceFileType");
    QComboBox* FHighlighters = ComboBox("cmbxSyntaxHighlighter");
    QComboBox* FExtensions = History("eoHighlightExts", "hlSyntaxExtensions", FOptions.FileExtensions);
    QPushButton* FDelete = Button(SourcePage, "btnDelete", [this] { DeleteType(); });
};

class TEditorDisplay : public TPropertySheet {
public:
    TEditorDisplay() : TPropertySheet(DisplayPage) {
        auto& o = EnvironmentOptions();
        const TPageDescription& d = DisplayPage;
        if (FixedPitchFonts().empty())
            throw Exception("No fixed pitch fonts available");
        auto* showMargin = Check(d, "eoLineOnMargin", o.VisibleRightMargin);
        auto* showGutter = Check(d, "eoVisibleGutter", o.VisibleGutter);
        auto* showNumbers = Check(d, "ShowLineNumbers", o.ShowLineNumbers);
        auto* allNumbers = Check(d, "eoNumberAllLines", o.NumberAllLines);
        auto* margin = History("eoRightMargin", "hlRightMargin", o.RightMargin);
        auto* gutter = History("eoGutterWidth", "hlGutterWidth", o.GutterWidth);
        // A font that this machine lacks shows as the one that stands in for it.
        const std::string shown = FromQt(QFontInfo(o.GetEdFont().FontRecord().Font({})).family());
        auto* font = ComboBox("FontName", FixedPitchFonts(), std::max(IndexText(shown, FixedPitchFonts()), 0));
        auto* size = new TPropSpinBox("FontSize", o.FontSize);
        auto* sample = Label(d, "FontSample");
        sample->setAlignment(Qt::AlignCenter);
        sample->setFrameShape(QFrame::StyledPanel);
        sample->setFixedHeight(4 * fontMetrics().height());

        SetBody(Column{
            Group(d, "gbDisplay",
                  Grid{{Check(d, "eoBriefCursors", o.BRIEFCursors),
                        Check(d, "cbSortPagesMenu", o.EditorOptionsSortPagesMenu)},
                       {Check(d, "eoFullZoom", o.ZoomFullScreen), Check(d, "eoShowImageOnTabs", o.ShowImageOnTabs)}}),
            Group(d, "gbMarginGutter",
                  Grid{{showMargin, FieldLabel(d, "eoRightMargin"), margin},
                       {showGutter, FieldLabel(d, "eoGutterWidth"), gutter},
                       {showNumbers, Span(2, allNumbers)}}),
            Form{{FieldLabel(d, "FontName"), font},
                 {FieldLabel(d, "FontSize"), Short(size)},
                 {Label(d, "lbSample"), sample}},
            Stretch()});

        EnableWith(showMargin, {margin});
        EnableWith(showGutter, {gutter});
        EnableWith(showNumbers, {allNumbers});
        const auto showSample = [=] { sample->setFont(QFont(font->currentText(), size->value())); };
        showSample();
        OnChange({font, size}, showSample);
        OnChange({font}, [font, &o] { o.EditorFont.SetValue(Text(font)); });
        OnAccept([&o] { o.EditorOptions.SavePropValues(); });
    }
};

}  // namespace

void InitEditorPages() {
    RegisterPropertySheetClass<TEditorOptions>(EditorPage);
    RegisterPropertySheetClass<TEditorSourceOptionsPg>(SourcePage);
    RegisterPropertySheetClass<TEditorDisplay>(DisplayPage);
    RegisterEditorColorPage();
}

void DoneEditorPages() {
    for (const char* name : {"TEditorOptions", "TEditorSourceOptionsPg", "TEditorDisplay", "TEditorColor"})
        UnregisterPropertySheetClass(name);
}

}  // namespace tavrin
