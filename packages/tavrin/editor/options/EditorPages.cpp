#include "tavrin/editor/options/EditorPages.h"

#include "base/Format.h"
#include "controls/PropControls.h"
#include "controls/PropertySheets.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/options/EditorFonts.h"
#include "tavrin/editor/services/OTAEditOptions.h"
#include "tavrin/insight/highlight/HighlightMgr.h"
#include "tavrin/workbench/options/EnvironmentOptions.h"
#include "ui/Components.h"
#include "ui/Connect.h"
#include "ui/Dialogs.h"

namespace tavrin {
namespace {

struct ESourceFileTypeException : Exception {
    using Exception::Exception;
};

QCheckBox* Check(std::string_view name, std::string_view caption, TBooleanPropField& field) {
    return new TPropCheckBox(name, caption, field);
}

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
    TEditorOptions() : TPropertySheet(EditorOptionsArea, {}, 1850) {
        auto& o = EnvironmentOptions();
        const Column left{Check("eoInsert", "&Insert mode", o.InsertMode),
                          Check("eoGroupUndo", "&Group undo", o.GroupUndo),
                          Check("eoUndoAfterSave", "Undo after sa&ve", o.UndoAfterSave),
                          Check("eoCursorBeyondEOF", "Cursor beyond &EOF", o.CursorAfterEOF),
                          Check("eoDoubleClickLine", "&Double click line", o.DoubleClickLine),
                          Check("eoPersistentBlocks", "&Persistent blocks", o.PersistentBlocks),
                          Check("eoOverwriteBlocks", "Over&write blocks", o.OverwriteBlocks),
                          Check("eoForceCutCopyEnabled", "&Force cut and copy enabled", o.CutCopyEnabled),
                          Check("eoEnableElisions", "Code foldi&ng", o.EnableElisions)};
        const Column right{Check("eoBraceMatchHighlight", "&Highlight brace pairs", o.HighlightBracePairs),
                           Check("eoFindTextAtCursor", "Find te&xt at cursor", o.FindTextAtCursor),
                           Check("eoFindAutoCompletes", "&Auto-complete text to find", o.FindAutoCompletes),
                           Check("eoShowAllSearchMatches", "&Show all search matches", o.ShowAllSearchMatches),
                           Check("eoSearchWrapAround", "Au&to search wrap around", o.SearchWrapAround),
                           Check("eoBriefRegExp", "&BRIEF regular expressions", o.BRIEFRegEx),
                           Check("eoPreserveLineEnds", "P&reserve line ends", o.PreserveLineEnds),
                           Check("eoCreateBackupFile", "&Create backup files", o.CreateBackup),
                           Check("eoAskToReloadModFiles", "Ask to reload &modified files", o.AskToReloadModifiedFiles)};
        SetBody(Column{Group("Editor options", Row{left, right}),
                       Form{{"Undo &limit:", Short(History("eoUndoLimit", "hlUndoLimit", o.UndoLimit))},
                            {"File bac&kup limit:", Short(new TPropSpinBox("eoFileBackupLevel", o.FileBackupLevel))},
                            {"Edit&or SpeedSetting:", SpeedSettingBox()}},
                       Stretch()});
        OnAccept([&o] { o.EditorOptions.SavePropValues(); });
    }

private:
    QComboBox* SpeedSettingBox() {
        TStrings names, captions;
        for (const auto& setting : SpeedSettings()) {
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
    TEditorSourceOptionsPg() : TPropertySheet("Source Options", EditorOptionsArea, 1851) {
        auto* useTabs = Check("eoUseTabChar", "Use tab cha&racter", FOptions.UseTabCharacter);
        auto* smartTab = Check("eoSmartTab", "S&mart tab", FOptions.SmartTab);
        auto* highlight = Check("eoUseSyntaxHighlight", "Use &syntax highlight", FOptions.SyntaxHighlight);
        const Column left{Check("eoAutoIndentMode", "&Auto indent mode", FOptions.AutoIndent),
                          useTabs,
                          smartTab,
                          Check("eoCursorInTabs", "&Cursor through tabs", FOptions.CursorInTabs),
                          Check("eoOptimalFill", "&Optimal fill", FOptions.OptimalFill),
                          Check("eoBackspaceUnindents", "Backspace &unindents", FOptions.BackspaceUnindents)};
        const Column right{Check("eoKeepTrailingBlanks", "&Keep trailing blanks", FOptions.KeepTrailingBlanks),
                           Check("eoShowTabChar", "Show ta&b character", FOptions.ShowTabCharacter),
                           Check("eoShowSpaceChar", "Show s&pace character", FOptions.ShowSpaceCharacter),
                           Check("eoShowLineBreaks", "Sho&w line breaks", FOptions.ShowLineBreaks),
                           Check("eoHighlightCurrentLine", "&Highlight current line", FOptions.HighlightCurrentLine),
                           highlight};
        SetBody(Column{Form{{"Source &file type:",
                             Row{Stretch(FTypes), Button("btnNew", "&New...", [this] { NewType(); }), FDelete}},
                            {"&Extensions:", FExtensions}},
                       Group("Options", Row{left, right}),
                       Form{{"S&yntax highlighter:", FHighlighters},
                            {"Block &indent:", Short(History("eoBlockIndent", "hlBlockIndent", FOptions.BlockIndent))},
                            {"&Tab stops:", History("eoTabRack", "hlTabStops", FOptions.TabStops)}},
                       Stretch()});

        for (int index = 0; index < HighlightManager().GetHighlighterCount(); ++index)
            FHighlighters->addItem(ToQt(HighlightManager().GetHighlighter(index)->GetName()));
        FillTypes(std::max(FOptions.EditorSourceOptions.KeyIndex(), 0));

        EnableWith(highlight, {FHighlighters});
        Connect(useTabs, &QCheckBox::clicked, this, [this](bool on) { Exclude(on, FOptions.SmartTab); });
        Connect(smartTab, &QCheckBox::clicked, this, [this](bool on) { Exclude(on, FOptions.UseTabCharacter); });
        Connect(FTypes, &QComboBox::activated, this, &TEditorSourceOptionsPg::SelectType);
        Connect(FHighlighters, &QComboBox::activated, this,
                [this](int index) { Type()->SetSyntaxHighlighter(HighlightManager().GetHighlighter(index)); });
        OnShow.Add([this] { SelectType(FTypes->currentIndex()); });  // Opening a file makes its type the current one.
        OnAccept([this] { FOptions.EditorSourceOptions.SavePropValues(); });
    }

private:
    static void Exclude(bool on, TBooleanPropField& other) {
        if (on)
            other.SetValue(false);
    }

    Ref<IOTAEditOptions> Type() const { return FServices->GetEditOptionsIndex(FTypes->currentIndex()); }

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
        FHighlighters->setCurrentIndex(HighlightManager().LookupHighlighter(FOptions.SyntaxHighlighterID.Value()));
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
    QComboBox* FTypes = ComboBox("cmbxSourceFileType");
    QComboBox* FHighlighters = ComboBox("cmbxSyntaxHighlighter");
    QComboBox* FExtensions = History("eoHighlightExts", "hlSyntaxExtensions", FOptions.FileExtensions);
    QPushButton* FDelete = Button("btnDelete", "&Delete", [this] { DeleteType(); });
};

class TEditorDisplay : public TPropertySheet {
public:
    TEditorDisplay() : TPropertySheet("Display", EditorOptionsArea, 1900) {
        auto& o = EnvironmentOptions();
        if (FixedPitchFonts().empty())
            throw Exception("No fixed pitch fonts available");
        auto* showMargin = Check("eoLineOnMargin", "&Visible right margin", o.VisibleRightMargin);
        auto* showGutter = Check("eoVisibleGutter", "Visible &gutter", o.VisibleGutter);
        auto* showNumbers = Check("ShowLineNumbers", "Show line &numbers", o.ShowLineNumbers);
        auto* allNumbers = Check("eoNumberAllLines", "Number &all lines", o.NumberAllLines);
        auto* margin = History("eoRightMargin", "hlRightMargin", o.RightMargin);
        auto* gutter = History("eoGutterWidth", "hlGutterWidth", o.GutterWidth);
        // A font that this machine lacks shows as the one that stands in for it.
        const std::string shown = FromQt(QFontInfo(o.GetEdFont().FontRecord().Font({})).family());
        auto* font = ComboBox("FontName", FixedPitchFonts(), std::max(IndexText(shown, FixedPitchFonts()), 0));
        auto* size = new TPropSpinBox("FontSize", o.FontSize);
        auto* sample = Label("FontSample", "AaBbYyZz");
        sample->setAlignment(Qt::AlignCenter);
        sample->setFrameShape(QFrame::StyledPanel);
        sample->setFixedHeight(4 * fontMetrics().height());

        SetBody(Column{
            Group("Display", Grid{{Check("eoBriefCursors", "BRIEF &cursor shapes", o.BRIEFCursors),
                                   Check("cbSortPagesMenu", "S&ort popup pages menu", o.EditorOptionsSortPagesMenu)},
                                  {Check("eoFullZoom", "&Zoom to full screen", o.ZoomFullScreen),
                                   Check("eoShowImageOnTabs", "S&how image on tabs", o.ShowImageOnTabs)}}),
            Group("Margin and gutter", Grid{{showMargin, "Right &margin:", margin},
                                            {showGutter, "Gutter &width:", gutter},
                                            {showNumbers, Span(2, allNumbers)}}),
            Form{{"Editor &font:", font}, {"&Size:", Short(size)}, {"Sample:", sample}}, Stretch()});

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
    RegisterPropertySheetClass<TEditorOptions>("TEditorOptions");
    RegisterPropertySheetClass<TEditorSourceOptionsPg>("TEditorSourceOptionsPg");
    RegisterPropertySheetClass<TEditorDisplay>("TEditorDisplay");
    RegisterEditorColorPage();
}

void DoneEditorPages() {
    for (const char* name : {"TEditorOptions", "TEditorSourceOptionsPg", "TEditorDisplay", "TEditorColor"})
        UnregisterPropertySheetClass(name);
}

}  // namespace tavrin
