/*
 * Builds the environment's option tree as a side effect of constructing one TEnvironmentSettings:
 * the module is the root, each set is handed the module, and each field is handed its set. There
 * are no method bodies; the default member initialisers do the work. C++ runs them in declaration
 * order after the TPropModule base is built, so a set must stay above the fields that name it, or
 * they would be given a reference to an object not yet constructed. Plug-in names share one list
 * across the struct, while stored names need to differ only within their own set's key.
 */
#pragma once

#include "controls/HistoryManager.h"
#include "controls/PropSets.h"

namespace tavrin {

// The array is inline and constexpr, so every source file that includes this header shares one
// definition. It serves as the default of EditorFont below; changing it changes the built-in
// default, not a face that a user has already stored.
inline constexpr char DefaultEditorFontName[] = "DejaVu Sans Mono";

/// The catalogue of the environment options. A set gives its key below the IDE's; a field its set, the name that
/// plug-ins know it by, the name of its stored value, then its default and range. Stored names never change, misspelt
/// or not.
struct TEnvironmentSettings : TPropModule {
    /// One sub-key for each colour element.
    TRegistryPropSet EditorAttributes{*this, "EditorAttributes", "Editor\\Highlight"};
    // Because the set has a sub-key for each colour element, this one declaration describes a
    // value that recurs under every element, and the default given here is the same for all of
    // them. A default that should differ by element can't be expressed in this line.
    TBooleanPropField BoldFont{EditorAttributes, "BoldFont", "Bold"};
    TBooleanPropField ItalicFont{EditorAttributes, "ItalicFont", "Italic"};
    TBooleanPropField UnderlineFont{EditorAttributes, "UnderlineFont", "Underline"};
    // The two flags are values of their own beside the two colours, and nothing in these
    // declarations ties them together. Code that sets a colour has to deal with the matching flag
    // as well.
    TBooleanPropField UseDefaultForeground{EditorAttributes, "UseDefaultForeground", "Default Foreground", true};
    TBooleanPropField UseDefaultBackground{EditorAttributes, "UseDefaultBackground", "Default Background", true};
    // The stored name ends in "New" while the plug-in name does not, so one can't be derived from
    // the other. Take both from the declaration when tracing a value in the registry.
    TColorPropField ForegroundColor{EditorAttributes, "ForegroundColor", "Foreground Color New"};
    // Passes white explicitly, whereas ForegroundColor passes no colour and so takes whatever
    // default TColorPropField itself declares.
    TColorPropField BackgroundColor{EditorAttributes, "BackgroundColor", "Background Color New", clWhite};

    // Here *this is still under construction: the TPropModule base is complete but the members
    // further down are not, so a set may register with the module but must not reach for later
    // members. The doubled backslash is a C++ escape; the key is Editor\Options, two levels deep,
    // and shares its parent with Editor\Highlight and Editor\Source Options.
    TRegistryPropSet EditorOptions{*this, "EditorOptions", "Editor\\Options"};
    // The fourth argument is the default. Where a field stops after the stored name, as
    // CursorAfterEOF does, the default is the one in the TBooleanPropField constructor, so a
    // change there would reach all such fields at once.
    TBooleanPropField InsertMode{EditorOptions, "InsertMode", "Insert", true};
    TBooleanPropField GroupUndo{EditorOptions, "GroupUndo", "Group Undo", true};
    TBooleanPropField CursorAfterEOF{EditorOptions, "CursorAfterEOF", "Cursor Beyond EOF"};
    TBooleanPropField UndoAfterSave{EditorOptions, "UndoAfterSave", "Undo After Save", true};
    TBooleanPropField PersistentBlocks{EditorOptions, "PersistentBlocks", "Persistent Blocks"};
    TBooleanPropField OverwriteBlocks{EditorOptions, "OverwriteBlocks", "Overwrite Blocks", true};
    TBooleanPropField DoubleClickLine{EditorOptions, "DoubleClickLine", "Double Click Line"};
    TBooleanPropField FindTextAtCursor{EditorOptions, "FindTextAtCursor", "Find Text At Cursor", true};
    TBooleanPropField ExtendedPairMatching{EditorOptions, "ExtendedPairMatching", "Extended Pair Matching"};
    // The stored name carries the word "Force", which the member name leaves out: the option is
    // about forcing the cut and copy commands to be enabled, not about whether they exist.
    TBooleanPropField CutCopyEnabled{EditorOptions, "CutCopyEnabled", "Force Cut Copy Enabled"};
    TBooleanPropField BRIEFCursors{EditorOptions, "BRIEFCursors", "BRIEF Cursor Shapes"};
    TBooleanPropField CreateBackup{EditorOptions, "CreateBackup", "Create Backup File", true};
    TBooleanPropField ZoomFullScreen{EditorOptions, "ZoomFullScreen", "Zoom To Full Screen"};
    TBooleanPropField VisibleRightMargin{EditorOptions, "VisibleRightMargin", "Visible Right Margin", true};
    TBooleanPropField VisibleGutter{EditorOptions, "VisibleGutter", "Visible Gutter", true};
    TBooleanPropField BRIEFRegEx{EditorOptions, "BRIEFRegEx", "BRIEF RegEx"};
    // The set's name is prefixed to keep the plug-in name distinct in the one list that all sets
    // share. The stored name needs no prefix, since the key already separates it from the "Sort"
    // entries of the main window.
    TBooleanPropField EditorOptionsSortPagesMenu{EditorOptions, "EditorOptionsSortPagesMenu", "Sort Pages Menu", true};
    TBooleanPropField PreserveLineEnds{EditorOptions, "PreserveLineEnds", "Preserve Line Ends", true};
    TBooleanPropField FindAutoCompletes{EditorOptions, "FindAutoCompletes", "Find AutoCompletes", true};
    TBooleanPropField UseCtrlAltKeys{EditorOptions, "UseCtrlAltKeys", "Use CtrlAlt Keys", true};
    // Stored without spaces, unlike most of its neighbours. The spelling is the lookup name, so
    // tidying it to match them would leave existing settings unread.
    TBooleanPropField EditorOptionsShowFullPath{EditorOptions, "EditorOptionsShowFullPath", "ShowFullPath"};
    TBooleanPropField EnableElisions{EditorOptions, "EnableElisions", "Enable Elisions", true};
    TBooleanPropField ShowLineNumbers{EditorOptions, "ShowLineNumbers", "Show Line Numbers", true};
    TBooleanPropField AutoCollapseRegionBlocks{EditorOptions, "AutoCollapseRegionBlocks", "Auto Collapse Region Blocks",
                                               true};
    TBooleanPropField ShowImageOnTabs{EditorOptions, "ShowImageOnTabs", "Show Image On Tabs", true};
    TBooleanPropField NumberAllLines{EditorOptions, "NumberAllLines", "Number All Lines"};
    // The suffix "PropField" is part of the name that plug-ins use, not only of the C++ member.
    // Shortening the member is harmless to them as long as the quoted name keeps the suffix.
    TBooleanPropField CodeInsightUseEditorFontPropField{EditorOptions, "CodeInsightUseEditorFontPropField",
                                                        "Code Insight Use Editor Font"};
    TBooleanPropField AskToReloadModifiedFiles{EditorOptions, "AskToReloadModifiedFiles",
                                               "Ask To Reload Modified Files", true};
    TBooleanPropField ShowAllSearchMatches{EditorOptions, "ShowAllSearchMatches", "Show All Search Matches", true};
    TBooleanPropField HighlightBracePairs{EditorOptions, "HighlightBracePairs", "Highlight Brace Pairs", true};
    // The three numbers are default, minimum and maximum, in that order: 32767 to start with, and
    // anything from 0 to INT32_MAX accepted. Swapping the first two would still compile, since all
    // three are plain integers. INT32_MAX reaches this header through its includes, as do the cl
    // colour constants.
    TIntegerPropField UndoLimit{EditorOptions, "UndoLimit", "Undo Limit", 32767, 0, INT32_MAX};
    // Held apart from VisibleRightMargin, so the column and the choice to draw it are two values;
    // hiding the margin need not lose the number. The default is 80 within 0 to 1024.
    TIntegerPropField RightMargin{EditorOptions, "RightMargin", "Right Margin", 80, 0, 1024};
    // The range starts at 0, so a zero width is a legal value that drawing code can meet even
    // while VisibleGutter is true.
    TIntegerPropField GutterWidth{EditorOptions, "GutterWidth", "Gutter Width", 20, 0, 128};
    // Defaults to 10 within 5 to 72. The size is kept apart from the face in EditorFont, so code
    // that makes the editor font has to read both.
    TIntegerPropField FontSize{EditorOptions, "FontSize", "Font Size", 10, 5, 72};
    // The lowest level is 1, so 0 can't be used here to mean no backups; CreateBackup is the
    // separate switch for that. The default of 10 lies well inside the limit of 90.
    TIntegerPropField FileBackupLevel{EditorOptions, "FileBackupLevel", "File Backup Level", 10, 1, 90};
    /// The fixed-pitch face that the IDE's packages install. A stored face that this machine lacks is replaced by
    /// the desktop's fixed font when the editor font is made.
    TStringPropField EditorFont{EditorOptions, "EditorFont", "Editor Font", DefaultEditorFontName};
    // Kept as an identifier in text, as is EditorEmulation, so no list here limits what it may
    // hold. EditorKeymapping and ColorSpeedSetting, by contrast, hold a number from a fixed list.
    TStringPropField EditorSpeedSetting{EditorOptions, "EditorSpeedSetting", "Editor SpeedSetting", "Quorvel.Default"};
    TStringPropField EditorEmulation{EditorOptions, "EditorEmulation", "Editor Emulation", "Quorvel.Internal"};
    // An enum's choices are written as caption=number pairs parted by semicolons, so a caption
    // must contain neither character. The default is the number, not the caption: 0 selects
    // "Default", and 2 would select "Brief". This is the one enum in the struct that passes a
    // sixth argument; the others leave it to the constructor.
    TEnumPropField EditorKeymapping{EditorOptions,
                                    "EditorKeymapping",
                                    "Editor Keymapping",
                                    0,
                                    "Default=0;Classic=1;Brief=2;Epsilon=3;Visual Studio=4;Visual Basic=5",
                                    false};
    // The numbers belong to this list alone and don't line up with EditorKeymapping: 2 is
    // "Twilight" here but "Brief" there. Add a choice with a fresh number rather than renumbering,
    // because a stored 3 has to go on meaning "Ocean".
    TEnumPropField ColorSpeedSetting{EditorOptions, "ColorSpeedSetting", "Color SpeedSetting", 0,
                                     "Defaults=0;Classic=1;Twilight=2;Ocean=3;Visual Studio (TM)=4"};

    // A history manager attaches to the module as a set does, with a plug-in name and a key. No
    // field in this struct names it as its set, so what it holds is settled in THistoryManager,
    // not here.
    THistoryManager HistoryLists{*this, "HistoryLists", "History Lists"};

    // The key has a space and the plug-in name has none. The two strings are independent
    // arguments, and a lookup by one will not find the other.
    TRegistryPropSet AutoSave{*this, "AutoSave", "Auto Save"};
    TBooleanPropField AutoSaveEditorFiles{AutoSave, "AutoSaveEditorFiles", "Editor Files"};
    TBooleanPropField AutoSaveDesktop{AutoSave, "AutoSaveDesktop", "Desktop"};
    // With the default of 0 the choice is "Desktop only"; 1 adds the symbols. It is separate from
    // AutoSaveDesktop, and the declarations don't make one depend on the other.
    TEnumPropField AutoSaveSymbols{AutoSave, "AutoSaveSymbols", "Symbols", 0, "Desktop only=0;Desktop and symbols=1"};

    TRegistryPropSet FormDesign{*this, "FormDesign", "Form Design"};
    TBooleanPropField DisplayGrid{FormDesign, "DisplayGrid", "Display Grid", true};
    TBooleanPropField SnapToGrid{FormDesign, "SnapToGrid", "Snap to Grid", true};
    TBooleanPropField ShowComponentCaptions{FormDesign, "ShowComponentCaptions", "Show Component Captions", true};
    TBooleanPropField ShowDesignerHints{FormDesign, "ShowDesignerHints", "Show Designer Hints", true};
    TBooleanPropField SFMAsText{FormDesign, "SFMAsText", "SFM As Text", true};
    TBooleanPropField AutoCreateForms{FormDesign, "AutoCreateForms", "Auto Create Forms", true};
    TBooleanPropField ShowExtendedControlHints{FormDesign, "ShowExtendedControlHints", "Show Extended Control Hints",
                                               true};
    TBooleanPropField ShowNonVisualComponents{FormDesign, "ShowNonVisualComponents", "Show NonVisual Components", true};
    // This is the stored preference. InternalEmbeddedDesigner, further down, records what the
    // running IDE was started with, so the two can differ after the user changes this one. Code
    // that needs the mode now in force should read the internal field. EmbeddedMenuDesigner is
    // paired with its internal twin in the same way.
    TBooleanPropField EmbeddedDesigner{FormDesign, "EmbeddedDesigner", "Embedded Designer", true};
    TBooleanPropField EmbeddedMenuDesigner{FormDesign, "EmbeddedMenuDesigner", "Embedded Menu Designer"};
    TBooleanPropField VirtualScreenPosition{FormDesign, "VirtualScreenPosition", "Virtual Screen Position", true};
    TBooleanPropField UseDesignerGuidelines{FormDesign, "UseDesignerGuidelines", "Use Designer Guidelines", true};
    // Both grid steps default to 8 and run from 2 to 128, so neither 0 nor 1 is a valid step. The
    // axes are two independent values and may differ, for example 8 across and 16 down.
    TIntegerPropField GridSizeX{FormDesign, "GridSizeX", "Grid Size X", 8, 2, 128};
    TIntegerPropField GridSizeY{FormDesign, "GridSizeY", "Grid Size Y", 8, 2, 128};

    // Plug-in name and key happen to be the same word in this set, as in Compiling and Repository.
    // They are still two arguments with different readers, and only the second decides where the
    // values are stored.
    TRegistryPropSet Debugging{*this, "Debugging", "Debugging"};
    TBooleanPropField HideDesignersOnRun{Debugging, "HideDesignersOnRun", "Hide Designers On Run", true};
    TBooleanPropField MinimizeOnRun{Debugging, "MinimizeOnRun", "Minimize On Run"};
    TBooleanPropField DetailedExceptions{Debugging, "DetailedExceptions", "Detailed Exceptions"};

    TRegistryPropSet Compiling{*this, "Compiling", "Compiling"};
    TBooleanPropField ShowCompilerProgress{Compiling, "ShowCompilerProgress", "Show Compiler Progress", true};
    TBooleanPropField WarnOnPackageRebuild{Compiling, "WarnOnPackageRebuild", "Warn on Package Rebuild"};
    TBooleanPropField CompileBeep{Compiling, "CompileBeep", "Compile Beep"};
    TBooleanPropField CacheHeaders{Compiling, "CacheHeaders", "Cache Headers"};
    // The stored name repeats the member name without spaces, as it does for ShowCommandLine,
    // though other fields of this set use spaced names. No rule for forming stored names can be
    // relied on.
    TBooleanPropField BackgroundCompilation{Compiling, "BackgroundCompilation", "BackgroundCompilation"};
    TBooleanPropField ShowCommandLine{Compiling, "ShowCommandLine", "ShowCommandLine", true};
    TBooleanPropField AutoCloseProgressDlg{Compiling, "AutoCloseProgressDlg", "Auto Close Progress Dialog"};
    // A plain integer from 1 to 5 with the middle value, 3, as its default. It is a step on the
    // IDE's own scale, so code that sets a real thread priority has to map it first.
    TIntegerPropField ThreadPriority{Compiling, "ThreadPriority", "Thread Priority", 3, 1, 5};
    // The list starts at 1, so 0 matches no choice. The default of 3 is "Normal"; code that turns
    // the value into an array index must subtract 1, which makes "Normal" index 2.
    TEnumPropField Verbosity{Compiling, "Verbosity", "Verbosity", 3,
                             "Quiet=1;Minimal=2;Normal=3;Detailed=4;Diagnostic=5"};

    TRegistryPropSet Repository{*this, "Repository", "Repository"};
    // No default directory is passed, so this header supplies no built-in location for the
    // repository.
    TStringPropField RepositoryDir{Repository, "RepositoryDir", "Repository Dir"};

    /// One sub-key for each language with code completion.
    TRegistryPropSet CodeInsight{*this, "CodeInsight", "Code Insight"};
    // The name begins with "EditorOptions", yet the field belongs to CodeInsight and is stored as
    // "Error Insight" below the Code Insight key. Moving it to EditorOptions to suit its name
    // would look for the value under another key.
    TBooleanPropField EditorOptionsErrorInsight{CodeInsight, "EditorOptionsErrorInsight", "Error Insight", true};
    TBooleanPropField ToolTipWatches{CodeInsight, "ToolTipWatches", "ToolTip Watches", true};
    // This and the other fields of the set are declared once but stored per language, so turning
    // completion off for one language leaves the others' values alone.
    TBooleanPropField CodeCompletion{CodeInsight, "CodeCompletion", "Auto Code Completions", true};
    TBooleanPropField CodeParameters{CodeInsight, "CodeParameters", "Auto Code Parameters", true};
    TBooleanPropField ScopeSort{CodeInsight, "ScopeSort", "Scope Sort", true};
    TBooleanPropField DeclarationInformation{CodeInsight, "DeclarationInformation", "Declaration Information", true};
    TBooleanPropField CodeCompleteAutoParens{CodeInsight, "CodeCompleteAutoParens", "CodeCompleteAutoParens", true};
    TBooleanPropField CodeInsightHelpInsight{CodeInsight, "CodeInsightHelpInsight", "Help Insight", true};
    TBooleanPropField CodeInsightAutoBlockCompletion{CodeInsight, "CodeInsightAutoBlockCompletion",
                                                     "Auto-block Completion", true};
    TBooleanPropField CodeInsightCodeTemplates{CodeInsight, "CodeInsightCodeTemplates", "Code Templates", true};
    TBooleanPropField CodeInsightAutoCompleteTemplates{CodeInsight, "CodeInsightAutoCompleteTemplates",
                                                       "Auto Complete Templates", true};
    TBooleanPropField CodeInsightSyncEditHints{CodeInsight, "CodeInsightSyncEditHints", "Sync Edit Hints"};
    TBooleanPropField CodeInsightAutoInvoke{CodeInsight, "CodeInsightAutoInvoke", "Auto Invoke"};
    TBooleanPropField CodeInsightHistory{CodeInsight, "CodeInsightHistory", "History"};
    TBooleanPropField CodeInsightShowReservedWords{CodeInsight, "CodeInsightShowReservedWords", "Show Reserved Words"};
    // The default of 1 is also the minimum, so the delay can be lengthened, up to 4, but not
    // shortened or set to 0.
    TIntegerPropField CodeCompleteDelay{CodeInsight, "CodeCompleteDelay", "Code Complete Delay", 1, 1, 4};
    // Height and width have separate limits: 100 to 768 for the height, 100 to 5000 for the width.
    // A value such as 1000 is therefore valid as a width and out of range as a height.
    TIntegerPropField CodeCompleteHeight{CodeInsight, "CodeCompleteHeight", "CodeCompleteHeight", 200, 100, 768};
    TIntegerPropField CodeCompleteWidth{CodeInsight, "CodeCompleteWidth", "CodeCompleteWidth", 300, 100, 5000};
    // The default of 0 is "Without new line". The value 2, "New blocks only", is a third way and
    // not a stronger form of 1, so test for equality rather than treating the field as a flag.
    TEnumPropField CodeInsightBlockWrapStyle{CodeInsight, "CodeInsightBlockWrapStyle", "Block Wrap Style", 0,
                                             "Without new line=0;With new line=1;New blocks only=2"};

    TRegistryPropSet MainWindow{*this, "MainWindow", "Main Window"};
    TBooleanPropField PaletteVisible{MainWindow, "PaletteVisible", "Palette Visible", true};
    TBooleanPropField SpeedbarVisible{MainWindow, "SpeedbarVisible", "Speedbar Visible", true};
    TBooleanPropField PaletteHints{MainWindow, "PaletteHints", "Palette Hints", true};
    TBooleanPropField SpeedbarHints{MainWindow, "SpeedbarHints", "Speedbar Hints", true};
    TBooleanPropField AutoDragDocking{MainWindow, "AutoDragDocking", "Auto Drag Docking", true};
    TBooleanPropField MainWindowSortWindowMenu{MainWindow, "MainWindowSortWindowMenu", "Sort Window Menu", true};
    TBooleanPropField MainWindowSortPaletteTabsMenu{MainWindow, "MainWindowSortPaletteTabsMenu",
                                                    "Sort Palette Tabs Menu", true};
    TBooleanPropField MainWindowShowWindowMenu{MainWindow, "MainWindowShowWindowMenu", "Show Window Menu", true};
    // Passes neither a default nor a range, so both come from TIntegerPropField. Nothing here ties
    // the position to the current width of the window.
    TIntegerPropField SplitPosition{MainWindow, "SplitPosition", "Split Position"};

    // The key is "Print Selection", which shares little with the member name; look there, not
    // under "PrinterOptions", for these values.
    TRegistryPropSet PrinterOptions{*this, "PrinterOptions", "Print Selection"};
    TBooleanPropField HeaderPage{PrinterOptions, "HeaderPage", "Header Page"};
    // Separate from ShowLineNumbers in EditorOptions: one concerns the printout, the other the
    // editor, and their defaults are given independently.
    TBooleanPropField LineNumbers{PrinterOptions, "LineNumbers", "Line Numbers"};
    TBooleanPropField SyntaxPrint{PrinterOptions, "SyntaxPrint", "Syntax Print", true};
    TBooleanPropField UseColor{PrinterOptions, "UseColor", "Use Color"};
    TBooleanPropField WrapLines{PrinterOptions, "WrapLines", "Wrap Lines"};
    // Default and minimum are both 0, with 99 as the maximum. This is the printing margin and has
    // no tie to the editor's RightMargin.
    TIntegerPropField LeftMargin{PrinterOptions, "LeftMargin", "Left Margin", 0, 0, 99};

    // Unlike HistoryLists, this passes no key, so the THistoryManager constructor decides what a
    // missing key means. Giving it the key "History Lists" would put both managers in the same
    // place.
    THistoryManager ProjHistoryLists{*this, "ProjHistoryLists"};

    // Search and Replace repeat several stored names, such as "Case Sensitive" and "Whole Words".
    // Only the key tells them apart, so the two sets must not be pointed at the same one. The
    // member and plug-in names are prefixed because those do share a single scope.
    TRegistryPropSet SearchOptions{*this, "SearchOptions", "Search"};
    TBooleanPropField SearchCaseSensitive{SearchOptions, "SearchCaseSensitive", "Case Sensitive"};
    TBooleanPropField SearchWholeWords{SearchOptions, "SearchWholeWords", "Whole Words"};
    TBooleanPropField SearchRegularExp{SearchOptions, "SearchRegularExp", "Regular Expression"};
    TBooleanPropField SearchForward{SearchOptions, "SearchForward", "Search Forward", true};
    TBooleanPropField SearchFromCursor{SearchOptions, "SearchFromCursor", "From Cursor", true};
    TBooleanPropField SearchIncludeSubDirs{SearchOptions, "SearchIncludeSubDirs", "Include Sub Dirs"};
    TBooleanPropField SearchGlobal{SearchOptions, "SearchGlobal", "Global", true};
    // The stored name is a whole sentence that reads like a caption. Rewording the caption in a
    // dialog must not be carried over to this string.
    TBooleanPropField SearchSeparateSearchResults{SearchOptions, "SearchSeparateSearchResults",
                                                  "Display results in separate tab in message view"};
    TBooleanPropField SearchGroupResultsByFile{SearchOptions, "SearchGroupResultsByFile", "Group results by file",
                                               true};
    TBooleanPropField SearchWrapAround{SearchOptions, "SearchWrapAround", "Wrap Around"};
    // Mask and directory pass no default, and SearchIncludeSubDirs is a third, separate value. A
    // search over files has to read all three.
    TStringPropField SearchFileMask{SearchOptions, "SearchFileMask", "File Mask"};
    TStringPropField SearchDirectory{SearchOptions, "SearchDirectory", "Search Directory"};

    TRegistryPropSet ReplaceOptions{*this, "ReplaceOptions", "Replace"};
    TBooleanPropField ReplaceCaseSensitive{ReplaceOptions, "ReplaceCaseSensitive", "Case Sensitive"};
    TBooleanPropField ReplaceWholeWords{ReplaceOptions, "ReplaceWholeWords", "Whole Words"};
    TBooleanPropField ReplaceRegularExp{ReplaceOptions, "ReplaceRegularExp", "Regular Expression"};
    TBooleanPropField ReplacePrompt{ReplaceOptions, "ReplacePrompt", "Prompt On Replace", true};
    TBooleanPropField ReplaceFromCursor{ReplaceOptions, "ReplaceFromCursor", "From Cursor", true};
    TBooleanPropField ReplaceGlobal{ReplaceOptions, "ReplaceGlobal", "Global", true};
    // Stored as "Search Forward" even in the Replace set, the same name that SearchForward uses
    // under its own key.
    TBooleanPropField ReplaceForward{ReplaceOptions, "ReplaceForward", "Search Forward", true};

    TRegistryPropSet TypeLibrary{*this, "TypeLibrary", "Type Library"};
    TBooleanPropField ShowUpdatesUI{TypeLibrary, "ShowUpdatesUI", "ShowUpdatesUI"};
    TBooleanPropField IgnoreSpecialFlags{TypeLibrary, "IgnoreSpecialFlags", "IgnoreSpecialFlags"};
    TBooleanPropField MakeComponent{TypeLibrary, "MakeComponent", "MakeComponent", true};
    TBooleanPropField IgnorePreDeclId{TypeLibrary, "IgnorePreDeclId", "IgnorePreDeclId"};
    TBooleanPropField IgnoreReserved{TypeLibrary, "IgnoreReserved", "IgnoreReserved"};
    TBooleanPropField IgnoreHidden{TypeLibrary, "IgnoreHidden", "IgnoreHidden"};
    TBooleanPropField IgnoreCanCreate{TypeLibrary, "IgnoreCanCreate", "IgnoreCanCreate"};
    // The stored name stops at "Wrap" where the member goes on to "Wrappers". The shorter form is
    // the one to look for in the registry.
    TBooleanPropField DispInterfInControlWrappers{TypeLibrary, "DispInterfInControlWrappers",
                                                  "DispInterfInControlWrap"};
    TBooleanPropField MsStylePropGetSet{TypeLibrary, "MsStylePropGetSet", "MSStylePropGetSet"};
    TBooleanPropField CppChangeSuffixInCompWrap{TypeLibrary, "CppChangeSuffixInCompWrap", "CppChangeSuffixInCompWrap"};
    TBooleanPropField ImplementBase{TypeLibrary, "ImplementBase", "ImplementBase"};
    // The member and plug-in name have a capital X in "OcX", the stored name a small one in "Ocx".
    // Copy each string exactly where a comparison heeds case. The default suffix includes its
    // leading underscore, so code that appends it need not add one.
    TStringPropField CppOcXSuffix{TypeLibrary, "CppOcXSuffix", "CppOcxSuffix", "_OCX"};
    // Stored as "TypeLibOptionsStr", while plug-ins have to use the member's full name, including
    // "StringPropField".
    TStringPropField TypeLibraryStringPropField{TypeLibrary, "TypeLibraryStringPropField", "TypeLibOptionsStr"};
    // The default of 1 selects "IDL", the second choice, so a value of 0 means "Pascal" and not
    // that nothing was chosen. The stored name is "UILanguage", though the choice concerns the
    // type library editor.
    TEnumPropField TlibEditLanguage{TypeLibrary, "TlibEditLanguage", "UILanguage", 1, "Pascal=0;IDL=1"};
    // The default of 1 maps only dual interfaces. The numbers don't rise with the amount of
    // mapping: 0 maps the most and 2 maps nothing, so a test for non-zero would not mean that
    // safecall is on.
    TEnumPropField SafeCallMapping{
        TypeLibrary, "SafeCallMapping", "SafeCallMapping", 1,
        "Map all v-table interfaces to safecall=0;Map only dual interfaces to safecall=1;Do not map to safecall=2"};

    TRegistryPropSet ObjInspOptions{*this, "ObjInspOptions", "Object Inspector"};
    TBooleanPropField ObjInspShowStatusBar{ObjInspOptions, "ObjInspShowStatusBar", "Show Status Bar", true};
    TBooleanPropField ObjInspShowInstanceList{ObjInspOptions, "ObjInspShowInstanceList", "Show Instance List", true};
    TBooleanPropField ObjInspShowGridLines{ObjInspOptions, "ObjInspShowGridLines", "Show Grid Lines"};
    TBooleanPropField ObjInspIntegralHeight{ObjInspOptions, "ObjInspIntegralHeight", "Integral Height", true};
    TBooleanPropField ObjInspShowClassnames{ObjInspOptions, "ObjInspShowClassnames", "Show Classname in Instance List",
                                            true};
    TBooleanPropField ObjInspReferenceExpandable{ObjInspOptions, "ObjInspReferenceExpandable", "Reference Expandable",
                                                 true};
    TBooleanPropField ObjInspReferenceOnEvents{ObjInspOptions, "ObjInspReferenceOnEvents", "Reference On Events Page",
                                               true};
    TBooleanPropField ObjInspShowReadOnlyProps{ObjInspOptions, "ObjInspShowReadOnlyProps", "Show Read Only Properties",
                                               true};
    TBooleanPropField ObjInspBoldNonDefault{ObjInspOptions, "ObjInspBoldNonDefault", "Bold Non Default Values", true};
    TBooleanPropField ObjInspShowGutter{ObjInspOptions, "ObjInspShowGutter", "Show Gutter", true};
    // The mode is an integer with a default of 1 but no range and no named choices, so this
    // declaration doesn't say which values are meaningful.
    TIntegerPropField ObjInspArrangeMode{ObjInspOptions, "ObjInspArrangeMode", "ArrangeMode", 1};
    // The defaults in this group mix names of window-system roles, such as clWindow and clBtnText,
    // with names of plain colours, such as clNavy. Check a new default against both the edit and
    // the list backgrounds, which are clWindow.
    TColorPropField ObjInspBackgroundColor{ObjInspOptions, "ObjInspBackgroundColor", "Background Color", clWindow};
    TColorPropField ObjInspNameColor{ObjInspOptions, "ObjInspNameColor", "Column Name Color", clBtnText};
    TColorPropField ObjInspValueColor{ObjInspOptions, "ObjInspValueColor", "Column Value Color", clNavy};
    // Given as a number rather than a cl name. Its outer bytes differ, so the order of the colour
    // channels matters when editing it.
    TColorPropField ObjInspCategoryColor{ObjInspOptions, "ObjInspCategoryColor", "Category Color", 0x400080};
    TColorPropField ObjInspEditBackgroundColor{ObjInspOptions, "ObjInspEditBackgroundColor", "Edit Background Color",
                                               clWindow};
    TColorPropField ObjInspInstanceListNameColor{ObjInspOptions, "ObjInspInstanceListNameColor",
                                                 "Instance List Name Color", clWindowText};
    TColorPropField ObjInspInstanceListClassnameColor{ObjInspOptions, "ObjInspInstanceListClassnameColor",
                                                      "Instance List Classname Color", clGrayText};
    TColorPropField ObjInspEditValueColor{ObjInspOptions, "ObjInspEditValueColor", "Edit Value Color", clWindowText};
    TColorPropField ObjInspSubPropColor{ObjInspOptions, "ObjInspSubPropColor", "SubProperties Color", clGreen};
    TColorPropField ObjInspReferenceColor{ObjInspOptions, "ObjInspReferenceColor", "Reference Color", clMaroon};
    TColorPropField ObjInspReadonlyColor{ObjInspOptions, "ObjInspReadonlyColor", "Readonly Property Color", clGrayText};
    TColorPropField ObjInspNonDefaultColor{ObjInspOptions, "ObjInspNonDefaultColor", "Non Default Color", clNavy};
    TColorPropField ObjInspGutterColor{ObjInspOptions, "ObjInspGutterColor", "Gutter Color", clCream};
    TColorPropField ObjInspGutterEdgeColor{ObjInspOptions, "ObjInspGutterEdgeColor", "Gutter Edge Color", clGray};
    // The three bytes are equal, so this is a light grey whichever way the channels are ordered.
    TColorPropField ObjInspHighlightColor{ObjInspOptions, "ObjInspHighlightColor", "Highlight Color", 0xE0E0E0};
    // The one colour of this set that passes no default; it falls back to that of TColorPropField.
    TColorPropField ObjInspHighlightFontColor{ObjInspOptions, "ObjInspHighlightFontColor", "Highlight Font Color"};

    TRegistryPropSet HelpOptions{*this, "HelpOptions", "Help"};
    TStringPropField WinHelpPath{HelpOptions, "WinHelpPath", "WinHelpPath"};
    TStringPropField WinHelpFiles{HelpOptions, "WinHelpFiles", "WinHelpFiles"};

    // Stored names drop the "Meta" of the member names: MetaPrintHeader is kept as "PrintHeader"
    // under the MetaPrint key.
    TRegistryPropSet MetaPrintOptions{*this, "MetaPrintOptions", "MetaPrint"};
    TBooleanPropField MetaPrintSelected{MetaPrintOptions, "MetaPrintSelected", "PrintSelected"};
    TBooleanPropField MetaPrintVisible{MetaPrintOptions, "MetaPrintVisible", "PrintVisible"};
    TBooleanPropField MetaPrintHeader{MetaPrintOptions, "MetaPrintHeader", "PrintHeader", true};
    TBooleanPropField MetaPrintBorder{MetaPrintOptions, "MetaPrintBorder", "PrintBorder", true};
    TBooleanPropField MetaPrintToSingle{MetaPrintOptions, "MetaPrintToSingle", "PrintToSingle", true};
    // The flag and the file name in MetaPrintFile are separate values, and MetaPrintFile has no
    // default here. Code that prints to a file can't assume that turning this on also supplies a
    // name.
    TBooleanPropField MetaPrintToFile{MetaPrintOptions, "MetaPrintToFile", "PrintToFile"};
    TBooleanPropField MetaPrintDescription{MetaPrintOptions, "MetaPrintDescription", "PrintDescription"};
    TStringPropField MetaPrintFile{MetaPrintOptions, "MetaPrintFile", "PrintFile"};

    /// One sub-key for each kind of source file.
    TRegistryPropSet EditorSourceOptions{*this, "EditorSourceOptions", "Editor\\Source Options"};
    // Decides whether tabs are used, whereas ShowTabCharacter concerns showing them. Like the rest
    // of the set, it is kept per kind of source file, so two open files of different kinds may
    // disagree.
    TBooleanPropField UseTabCharacter{EditorSourceOptions, "UseTabCharacter", "Tab Character"};
    TBooleanPropField SmartTab{EditorSourceOptions, "SmartTab", "Smart Tab"};
    TBooleanPropField OptimalFill{EditorSourceOptions, "OptimalFill", "Optimal Fill"};
    TBooleanPropField BackspaceUnindents{EditorSourceOptions, "BackspaceUnindents", "Backspace Unindents", true};
    TBooleanPropField KeepTrailingBlanks{EditorSourceOptions, "KeepTrailingBlanks", "Keep Trailing Blanks"};
    TBooleanPropField SyntaxHighlight{EditorSourceOptions, "SyntaxHighlight", "Use Syntax Highlight", true};
    TBooleanPropField ShowTabCharacter{EditorSourceOptions, "ShowTabCharacter", "Show tab character"};
    TBooleanPropField ShowSpaceCharacter{EditorSourceOptions, "ShowSpaceCharacter", "Show space character"};
    TBooleanPropField AutoIndent{EditorSourceOptions, "AutoIndent", "Auto Indent", true};
    TBooleanPropField ShowLineBreaks{EditorSourceOptions, "ShowLineBreaks", "Show line breaks"};
    TBooleanPropField CursorInTabs{EditorSourceOptions, "CursorInTabs", "Cursor Through Tabs", true};
    TBooleanPropField HighlightCurrentLine{EditorSourceOptions, "HighlightCurrentLine", "Highlight Current Line", true};
    // A number with a default of 2 and no range passed, so any limit is that of TIntegerPropField.
    TIntegerPropField BlockIndent{EditorSourceOptions, "BlockIndent", "Block Indent", 2};
    // Tab stops are text, not a number: the default is the string "8". Code that computes columns
    // has to parse it first, and can't add it to BlockIndent directly.
    TStringPropField TabStops{EditorSourceOptions, "TabStops", "Tab Stops", "8"};
    TStringPropField FileExtensions{EditorSourceOptions, "FileExtensions", "File Extensions"};
    // Name, highlighter ID and internal ID are three separate strings without defaults here, so a
    // kind of source file gets them from its own sub-key or from the code that sets it up.
    TStringPropField SourceOptionName{EditorSourceOptions, "SourceOptionName", "Source Option Name"};
    TStringPropField SyntaxHighlighterID{EditorSourceOptions, "SyntaxHighlighterID", "Syntax Highlighter ID"};
    TStringPropField SourceOptionIDString{EditorSourceOptions, "SourceOptionIDString", "Source Opt Internal ID"};

    TRegistryPropSet StartupOptions{*this, "StartupOptions", "Startup Options"};
    // Whether to create a project and which type to create are two values. The type has no default
    // here, so the flag may be on while no type has been chosen.
    TBooleanPropField StartupOptionsNewProject{StartupOptions, "StartupOptionsNewProject", "Create New Project"};
    TStringPropField StartupOptionsNewProjectType{StartupOptions, "StartupOptionsNewProjectType", "New Project Type"};

    TRegistryPropSet DesignerInsight{*this, "DesignerInsight", "DesignerInsight"};
    TBooleanPropField DesignerInsightVisible{DesignerInsight, "DesignerInsightVisible", "Visible"};
    // The stored names "Width" and "Height" recur in CodePreviewFormOptions, kept apart by the
    // key. The size starts at 350 by 250 with no range passed, so these lines don't guard against
    // a size that suits no screen.
    TIntegerPropField DesignerInsightWidth{DesignerInsight, "DesignerInsightWidth", "Width", 350};
    TIntegerPropField DesignerInsightHeight{DesignerInsight, "DesignerInsightHeight", "Height", 250};

    /// What the IDE was started with. Never stored.
    TPropSet InternalOptions{*this, "InternalOptions"};
    // The set is a TPropSet, not a TRegistryPropSet, yet the field takes the same arguments, so
    // the third string is present without serving as a registry name. Making the set a registry
    // one would carry one session's mode over into the next.
    TBooleanPropField InternalEmbeddedDesigner{InternalOptions, "InternalEmbeddedDesigner", "InternalEmbeddedDesigner"};
    TBooleanPropField InternalEmbeddedMenuDesigner{InternalOptions, "InternalEmbeddedMenuDesigner",
                                                   "InternalEmbeddedMenuDesigner"};

    // The values are kept under "ToolForm", and their stored names follow no single style:
    // "FullWidthButtons" has no spaces, "Palette Locked" has.
    TRegistryPropSet ToolPaletteOptions{*this, "ToolPaletteOptions", "ToolForm"};
    TBooleanPropField ToolPaletteFullWidthButtons{ToolPaletteOptions, "ToolPaletteFullWidthButtons", "FullWidthButtons",
                                                  true};
    TBooleanPropField ToolPalettePaletteLocked{ToolPaletteOptions, "ToolPalettePaletteLocked", "Palette Locked"};
    TBooleanPropField ToolPaletteFirstPopup{ToolPaletteOptions, "ToolPaletteFirstPopup", "First Popup", true};
    TBooleanPropField ToolPaletteAutoCollapse{ToolPaletteOptions, "ToolPaletteAutoCollapse", "Auto Collapse Palette",
                                              true};
    TBooleanPropField ToolPaletteVerticalCaptions{ToolPaletteOptions, "ToolPaletteVerticalCaptions",
                                                  "Vertical Category Captions"};
    TBooleanPropField ToolPaletteVerticalFlow{ToolPaletteOptions, "ToolPaletteVerticalFlow", "Vertical Flow Layout",
                                              true};
    TBooleanPropField ToolPaletteShowPaletteWizards{ToolPaletteOptions, "ToolPaletteShowPaletteWizards",
                                                    "ShowPaletteWizards", true};
    TBooleanPropField ToolPaletteBoldCaptions{ToolPaletteOptions, "ToolPaletteBoldCaptions", "Bold Captions"};
    TBooleanPropField ToolPaletteCaptionOnlyBorder{ToolPaletteOptions, "ToolPaletteCaptionOnlyBorder",
                                                   "Caption Only Border"};
    TBooleanPropField ToolPaletteUsePlusMinus{ToolPaletteOptions, "ToolPaletteUsePlusMinus", "Use Plus Minus"};
    TBooleanPropField ToolPaletteFirstLoad{ToolPaletteOptions, "ToolPaletteFirstLoad", "First Load", true};
    TBooleanPropField ToolPaletteAlwaysShowDesignerOptions{ToolPaletteOptions, "ToolPaletteAlwaysShowDesignerOptions",
                                                           "Always Show Designer Items"};
    TBooleanPropField ToolPalettePersistentFilter{ToolPaletteOptions, "ToolPalettePersistentFilter",
                                                  "Persistent Filter"};
    TBooleanPropField ToolPaletteShowButtonHints{ToolPaletteOptions, "ToolPaletteShowButtonHints", "Show Button Hints"};
    TIntegerPropField ToolPaletteButtonHeight{ToolPaletteOptions, "ToolPaletteButtonHeight", "ButtonHeight", 22};
    TIntegerPropField ToolPaletteCategoriesPopupWidth{ToolPaletteOptions, "ToolPaletteCategoriesPopupWidth",
                                                      "Categories Popup Width", 10};
    // The spelling "Categoreis" is the stored name itself. A text search for "Categories" finds
    // the width but not this height.
    TIntegerPropField ToolPaletteCategoriesPopupHeight{ToolPaletteOptions, "ToolPaletteCategoriesPopupHeight",
                                                       "Categoreis Popup Height", 10};
    // Both gradient directions are bare integers with no default, range or list of choices passed,
    // so their meaning is fixed only by the code that draws the palette.
    TIntegerPropField ToolPaletteBackgroundGradientDirection{
        ToolPaletteOptions, "ToolPaletteBackgroundGradientDirection", "Background Gradient Direction"};
    TIntegerPropField ToolPaletteCategoryGradientDirection{ToolPaletteOptions, "ToolPaletteCategoryGradientDirection",
                                                           "Category Gradient Direction"};
    // Several categories have to fit in this one string, and the declaration sets no separator.
    // Code that writes the list and code that reads it must agree on one.
    TStringPropField ToolPaletteCollapsedCategories{ToolPaletteOptions, "ToolPaletteCollapsedCategories",
                                                    "Collapsed Categories"};
    TStringPropField ToolPaletteMRUHistory{ToolPaletteOptions, "ToolPaletteMRUHistory", "MRU History"};
    // None of the palette colours passes a default, in contrast to the Object Inspector, where
    // nearly all do. They all start from the default of TColorPropField until something sets them.
    TColorPropField ToolPaletteBackgroundColor{ToolPaletteOptions, "ToolPaletteBackgroundColor", "Background Color"};
    TColorPropField ToolPaletteBackgroundGradientColor{ToolPaletteOptions, "ToolPaletteBackgroundGradientColor",
                                                       "Background Gradient Color"};
    TColorPropField ToolPaletteRegularButtonColor{ToolPaletteOptions, "ToolPaletteRegularButtonColor",
                                                  "Regular Button Color"};
    TColorPropField ToolPaletteHotButtonColor{ToolPaletteOptions, "ToolPaletteHotButtonColor", "Hot Button Color"};
    TColorPropField ToolPaletteSelectedButtonColor{ToolPaletteOptions, "ToolPaletteSelectedButtonColor",
                                                   "Selected Button Color"};
    TColorPropField ToolPaletteCategoryColor{ToolPaletteOptions, "ToolPaletteCategoryColor", "Category Color"};
    TColorPropField ToolPaletteCategoryGradientColor{ToolPaletteOptions, "ToolPaletteCategoryGradientColor",
                                                     "Category Gradient Color"};
    TColorPropField ToolPaletteCategoryTextColor{ToolPaletteOptions, "ToolPaletteCategoryTextColor",
                                                 "Category Text Color"};

    TRegistryPropSet ExpanderFormOptions{*this, "ExpanderFormOptions", "ExpanderForm"};
    TBooleanPropField ExpanderFormSorted{ExpanderFormOptions, "ExpanderFormSorted", "Sorted", true};

    TRegistryPropSet CodePreviewFormOptions{*this, "CodePreviewFormOptions", "CodePreviewForm"};
    // Starts at 430 by 280, independently of the DesignerInsight size, although both sets store
    // under the names "Width" and "Height".
    TIntegerPropField CodePreviewFormWidth{CodePreviewFormOptions, "CodePreviewFormWidth", "Width", 430};
    TIntegerPropField CodePreviewFormHeight{CodePreviewFormOptions, "CodePreviewFormHeight", "Height", 280};

    TRegistryPropSet GlobalOptions{*this, "GlobalOptions", "Globals"};
    // Kept under the "Globals" key and given no default, so the header itself names no folder for
    // new projects.
    TStringPropField DefaultProjectsDirectory{GlobalOptions, "DefaultProjectsDirectory", "DefaultProjectsDirectory"};
};

}  // namespace tavrin
