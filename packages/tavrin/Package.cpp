/*
 * Lays out the start and the end of the core package as one table that is handed to the package
 * macro. A row holds a unit's name, the function that starts it and the function that ends it; a
 * null start marks a unit with only clean-up to do, and a row without a third entry has nothing to
 * end. The position of a row is a dependency in both directions: a unit may use the rows above it
 * while it starts and still find them while it ends. The last row loads further packages, which
 * therefore find the whole core running.
 */
#include "base/Packages.h"
#include "tavrin/TavrinReg.h"
#include "tavrin/build/builders/BuildHost.h"
#include "tavrin/build/builders/BuilderEvents.h"
#include "tavrin/build/builders/CompileServices.h"
#include "tavrin/build/compiling/ComInOut.h"
#include "tavrin/build/configurations/ConfigurationEvents.h"
#include "tavrin/build/configurations/OptionSetModule.h"
#include "tavrin/build/events/BuildEvents.h"
#include "tavrin/build/events/BuildEventsPage.h"
#include "tavrin/build/groups/BuildGroups.h"
#include "tavrin/build/macros/IDEMacros.h"
#include "tavrin/build/msbuild/MSBuildInterop.h"
#include "tavrin/build/option-editors/OptionValueEditors.h"
#include "tavrin/build/options/OptionManager.h"
#include "tavrin/build/platforms/PlatformServices.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/build/progress/StatusProgress.h"
#include "tavrin/build/tools/CustomTools.h"
#include "tavrin/debugger/DebuggerOptionPages.h"
#include "tavrin/debugger/DebuggerServices.h"
#include "tavrin/debugger/EditorDebugActions.h"
#include "tavrin/debugger/EventLogView.h"
#include "tavrin/debugger/RunParameterPages.h"
#include "tavrin/debugger/views/DebugViews.h"
#include "tavrin/designer/commands/DesignerDialogs.h"
#include "tavrin/designer/library/FormDesignerLoad.h"
#include "tavrin/designer/inspector/PropInsp.h"
#include "tavrin/designer/inspector/PropInspOptPage.h"
#include "tavrin/designer/inspector/PropInspServices.h"
#include "tavrin/designer/palette/PalMgr.h"
#include "tavrin/designer/toolpalette/DesignerInsight.h"
#include "tavrin/designer/toolpalette/ToolFrm.h"
#include "tavrin/designer/toolpalette/ToolFrmSht.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/buffer/FormFilters.h"
#include "tavrin/editor-core/highlight/HighlightMgr.h"
#include "tavrin/editor-core/messages/MsgLines.h"
#include "tavrin/editor-core/messages/SearchLines.h"
#include "tavrin/editor-core/options/EnvironmentOptions.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor-core/views/EditorViewSupport.h"
#include "tavrin/editor/actions/EditorActions.h"
#include "tavrin/editor/control/EditEventHandler.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/keyboard/EditorBindings.h"
#include "tavrin/editor/keyboard/KbClient.h"
#include "tavrin/editor/options/EditorPages.h"
#include "tavrin/editor/search/FileFind.h"
#include "tavrin/editor/search/IncrementalSearch.h"
#include "tavrin/editor/services/EditorServices.h"
#include "tavrin/editor/services/OTAEditView.h"
#include "tavrin/editor/syncedit/SyncEditManager.h"
#include "tavrin/editor/templates/TemplateService.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/insight/CreateUpdaters.h"
#include "tavrin/insight/browser/ComBrows.h"
#include "tavrin/insight/completion/CodeCompletionManager.h"
#include "tavrin/insight/explorer/ModuleExplorer.h"
#include "tavrin/insight/folding/ElisionParser.h"
#include "tavrin/insight/help-insight/HelpInsight.h"
#include "tavrin/insight/todo/ToDoList.h"
#include "tavrin/project-manager/browsing/PakUtil.h"
#include "tavrin/project-manager/config-manager/ConfigMgr.h"
#include "tavrin/project-manager/deployment/DeploymentTypes.h"
#include "tavrin/project-manager/menus/ProjectManagerServices.h"
#include "tavrin/project-manager/menus/ProjectMenuManager.h"
#include "tavrin/project-manager/menus/StandardMenus.h"
#include "tavrin/project-manager/model/HiddenRoot.h"
#include "tavrin/project-manager/model/ProjectItemSort.h"
#include "tavrin/project-manager/model/ProjectMgr.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/project-manager/nodes/DefaultTool.h"
#include "tavrin/project-manager/version-control/VersionControl.h"
#include "tavrin/project-manager/window/ProjectFrm.h"
#include "tavrin/projects/documents/ModuleEvents.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/projects/groups/GroupOpening.h"
#include "tavrin/projects/history/FileHist.h"
#include "tavrin/projects/history/ReopenMenuOptionsPage.h"
#include "tavrin/projects/modules/ModuleServices.h"
#include "tavrin/projects/project/ProjectModule.h"
#include "tavrin/projects/source/SourceModule.h"
#include "tavrin/projects/xml/MSBNodes.h"
#include "tavrin/repository/GalleryCategories.h"
#include "tavrin/repository/GalleryTypes.h"
#include "tavrin/repository/gallery/NewItems.h"
#include "tavrin/repository/new-menu/NewItemPalette.h"
#include "tavrin/repository/new-menu/ProjNewMenu.h"
#include "tavrin/repository/store/RepositoryManager.h"
#include "tavrin/repository/templates/AddToRepository.h"
#include "tavrin/repository/wizards/Wizard.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/CompileEvents.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/about/CoreAboutBox.h"
#include "tavrin/services/about/Splash.h"
#include "tavrin/services/files/FileFilters.h"
#include "tavrin/services/packages/OTAPackageServices.h"
#include "tavrin/services/packages/PakMgr.h"
#include "tavrin/services/parser/ParserThread.h"
#include "tavrin/services/startup/AppConfig.h"
#include "tavrin/services/startup/EnvironmentList.h"
#include "tavrin/services/startup/FrameworkAPI.h"
#include "tavrin/services/startup/IDETimerServices.h"
#include "tavrin/services/ui/BaseExplorer.h"
#include "tavrin/services/ui/ProjectImages.h"
#include "tavrin/structure/ClassStructureView.h"
#include "tavrin/structure/StructureViewServices.h"
#include "tavrin/workbench/desktop/Desktop.h"
#include "tavrin/workbench/differences/DiffView.h"
#include "tavrin/workbench/differences/DiffViewerPages.h"
#include "tavrin/workbench/differences/DiffViewers.h"
#include "tavrin/workbench/help/HelpSelector.h"
#include "tavrin/workbench/help/HelpServices.h"
#include "tavrin/workbench/history/HistoryView.h"
#include "tavrin/workbench/history/LocalFileHistory.h"
#include "tavrin/workbench/messages/MessageServices.h"
#include "tavrin/workbench/messages/MessageView.h"
#include "tavrin/workbench/modules/ViewCommands.h"
#include "tavrin/workbench/navigation/HistoryButtons.h"
#include "tavrin/workbench/navigation/HistoryServices.h"
#include "tavrin/workbench/navigation/WindowList.h"
#include "tavrin/workbench/options/EnvironmentPages.h"
#include "tavrin/workbench/options/ModExplorerOptions.h"
#include "tavrin/workbench/options/ModExplorerPage.h"
#include "tavrin/workbench/options/OTAEnvironmentOptions.h"
#include "tavrin/workbench/search/IDEInsightService.h"
#include "tavrin/workbench/toolbars/NativeServices.h"
#include "tavrin/workbench/tools/TransDlg.h"
#include "tavrin/workbench/tools/Transfer.h"

namespace tavrin {
namespace {

/// Initialized from top to bottom, finalized from bottom to top.
constexpr TUnit Units[] = {
    // services
    {"AppStrs", nullptr, DoneAppIniFile},
    {"IDEIntf", nullptr, DoneIDEIntf},
    {"IDEServices", InitPersonalityServices, DonePersonalityServices},
    // The settings' start defines variables of the environment.
    {"EnvironmentList", InitEnvironmentList, DoneEnvironmentList},
    {"AppConfig", InitAppConfig, DoneSplashServices},
    {"IDETimerServices", InitIDETimerServices},
    {"CompileEvents", InitCompileEvents, DoneCompileEvents},
    {"FileFilters", InitFileFilters, DoneFileFilters},
    {"PakMgr", InitPakMgr, DonePakMgr},
    {"FrameworkAPI", InitFrameworkServices, DoneFrameworkServices},
    {"CoreAboutBox", InitAboutBox, DoneAboutBox},

    // workbench
    {"IDEInsightService", InitIDEInsightService, DoneIDEInsightService},
    {"EnvironmentOptions", InitEnvironmentOptions, DoneEnvironmentOptions},
    {"OTAEnvironmentOptions", InitOTAEnvironmentOptions, DoneOTAEnvironmentOptions},
    {"EnvironmentPages", InitEnvironmentPages, DoneEnvironmentPages},
    {"ModExplorerOptions", InitModExplorerOptions, DoneModExplorerOptions},
    {"ModExplorerPage", InitModExplorerPage, DoneModExplorerPage},
    {"ReopenMenuOptionsPage", InitReopenMenuOptionsPage, DoneReopenMenuOptionsPage},
    {"OTAPackageServices", InitOTAPackageServices, DoneOTAPackageServices},
    {"NativeServices", InitNativeServices, DoneNativeServices},
    {"BaseExplorer", InitBaseExplorer, DoneBaseExplorer},
    // The file history hears the documents' saves from its start.
    {"ModuleEvents", InitModuleEvents, DoneModuleEvents},
    {"HistoryServices", InitHistoryServices, DoneHistoryServices},
    {"DiffViewers", InitDiffViewers, DoneDiffViewers},
    {"LocalFileHistory", InitLocalFileHistory, DoneLocalFileHistory},
    {"HelpSelector", InitHelpSelector, DoneHelpSelector},
    {"HelpServices", InitHelpServices, DoneHelpServices},
    {"HistoryButtons", InitHistoryButtons},
    {"ViewCommands", InitViewCommands, DoneViewCommands},
    {"IDEInsightCommands", InitIDEInsightCommands, DoneIDEInsightCommands},
    {"WindowList", InitWindowList},
    {"Desktop", InitDesktop, DoneDesktop},

    // The buffers colour their text from their start, and must outlive the documents that own them.
    {"HighlightMgr", InitHighlightMgr, DoneHighlightMgr},
    {"EditorBuffer", InitEditorBuffers, DoneEditorBuffers},
    {"EditView", InitEditViews, DoneEditViews},

    // Messages track places in buffers, and are written by documents.
    {"MsgLines", nullptr, DoneMsgLines},
    {"SearchLines", InitSearchLines, DoneSearchLines},
    {"MessageView", InitMessageView, DoneMessageView},
    {"MessageServices", InitMessageServices, DoneMessageServices},
    {"EditorControl", InitEditorControl, DoneEditorControl},
    {"EditEventHandler", nullptr, DoneEditEventHandler},

    // projects
    // Projects read their options until the last of them is freed.
    {"OptionManager", InitOptionManager, DoneOptionManager},
    {"MSBNodes", xml::InitMSBNodes, xml::DoneMSBNodes},
    {"ParserThread", InitParserThread, DoneParserThread},
    {"FileHist", InitClosedFileLists, FreeClosedFileLists},
    {"ModuleServices", InitModuleServices, DoneModuleServices},
    {"ShowSource", InitShowSource, DoneShowSource},
    {"ProjectGroup", InitProjectGroups, DoneProjectGroups},
    {"DocModule", nullptr, DoneDocModules},
    {"ProjectModule", InitProjectModule, DoneProjectModule},
    {"SourceModule", InitSourceModule, DoneSourceModule},

    // project-manager
    {"ProjectImages", InitProjectImages, DoneProjectImages},
    {"StandardMenus", InitStandardMenus, DoneStandardMenus},
    {"ProjectMenuManager", InitProjectMenuManager, DoneProjectMenuManager},
    {"ContainerMgr", InitContainerMgr, DoneContainerMgr},
    {"HiddenRoot", InitProjectManager, DoneProjectManager},
    {"ProjectItemSort", InitProjectItemSort, DoneProjectItemSort},
    {"ProjectFrm", InitProjectFrm, DoneProjectFrm},
    {"ProjectManagerServices", InitProjectManagerServices, DoneProjectManagerServices},
    {"VersionControl", InitVersionControl, DoneVersionControl},
    {"PakUtil", nullptr, DonePakUtil},
    {"DeploymentTypes", nullptr, DoneDeploymentTypes},

    // build
    {"BuilderEvents", InitBuilderEvents, DoneBuilderEvents},
    {"ConfigurationEvents", InitConfigurationEvents, DoneConfigurationEvents},
    {"Platforms", InitPlatforms, DonePlatforms},
    {"PlatformServices", InitPlatformServices, DonePlatformServices},
    {"OptionEditors", InitOptionEditors, DoneOptionEditors},
    {"ConfigMgr", InitConfigMgr, DoneConfigMgr},
    {"OptionSetModule", InitOptionSetModule, DoneOptionSetModule},
    {"ComInOut", InitComInOut, DoneComInOut},
    {"MSBuildInterop", InitMSBuildInterop, DoneMSBuildInterop},
    {"BuildHost", nullptr, DoneBuildHost},
    {"CompileServices", InitCompileServices, DoneCompileServices},
    {"StatusProgress", InitBuildStatus, DoneBuildStatus},
    {"BuildGroups", InitBuildGroups, DoneBuildGroups},
    {"IDEMacros", InitIDEMacros, DoneIDEMacros},
    {"BuildEvents", InitBuildEvents, DoneBuildEvents},
    {"BuildEventsPage", InitBuildEventsPage, DoneBuildEventsPage},
    {"CustomTools", InitCustomTools, DoneCustomTools},
    {"DefaultTool", InitDefaultTool, DoneDefaultTool},

    // debugger
    {"DebuggerServices", InitDebuggerServices, DoneDebuggerServices},
    {"DebugViews", InitDebugViews, DoneDebugViews},
    {"DebuggerOptionPages", InitDebuggerOptionPages, DoneDebuggerOptionPages},
    {"EventLogView", InitEventLogView, DoneEventLogView},
    {"RunParameterPages", InitRunParameterPages, DoneRunParameterPages},
    {"EditorDebugActions", InitEditorDebugActions, DoneEditorDebugActions},

    // editor-core
    {"FormFilters", RegisterSFMFilters, UnregisterSFMFilters},
    {"EditorViewSupport", InitEditorViewSupport, DoneEditorViewSupport},

    // editor
    {"OTAEditViews", InitOTAEditViews, DoneOTAEditViews},
    {"EditorServices", InitEditorServices, DoneEditorServices},
    {"DiffView", InitDiffView, DoneDiffView},
    {"DiffViewerPages", InitDiffViewerPages, DoneDiffViewerPages},
    {"HistoryView", InitHistoryView, DoneHistoryView},
    {"Transfer", InitTransfer, DoneTransfer},
    {"TransDlg", InitTransDlg, DoneTransDlg},
    {"EditorPages", InitEditorPages, DoneEditorPages},
    {"EditWindowList", InitEditWindows, DoneEditWindows},
    {"EditorActions", InitEditorActions, DoneEditorActions},
    {"KbClient", StartKBD, StopKBD},
    {"EditorBindings", InitEditorBindings, DoneEditorBindings},
    {"IncrementalSearch", nullptr, DoneIncrementalSearch},
    {"FileFind", InitFileFind, DoneFileFind},
    {"SyncEdit", InitSyncEdit, DoneSyncEdit},
    {"CodeTemplates", InitCodeTemplates, DoneCodeTemplates},

    // insight
    {"CodCmplt", InitCodCmplt, DoneCodCmplt},
    {"CreateUpdaters", nullptr, DoneCreateUpdaters},
    {"ModuleExplorer", InitModuleExplorer, DoneModuleExplorer},
    {"ElisionParser", InitElisionParser, DoneElisionParser},
    {"ToDoList", InitToDoList, DoneToDoList},
    {"HelpInsight", InitHelpInsight, DoneHelpInsight},
    {"ComBrows", nullptr, DoneComponentBrowser},

    // structure
    {"StructureView", InitStructureView, DoneStructureView},
    {"ClassStructureView", InitClassStructureView, DoneClassStructureView},

    // designer
    {"FormDesignerLoad", StartFormDesignerMapping, EndFormDesignerMapping},
    {"PalMgr", InitPalMgr, DonePalMgr},
    {"ToolFrm", InitToolFrm, DoneToolFrm},
    {"ToolFrmSht", InitToolFrmSht, DoneToolFrmSht},
    {"DesignerInsight", InitDesignerInsight, DoneDesignerInsight},
    {"PropInspServices", InitPropInspServices, DonePropInspServices},
    {"PropInspOptPage", InitPropInspOptPage, DonePropInspOptPage},
    {"PropInsp", InitPropInsp, DonePropInsp},
    {"DesignerDialogs", InitDesignerDialogs, DoneDesignerDialogs},

    // repository
    {"GalleryTypes", nullptr, DoneGalleryTypes},
    {"GalleryCategories", InitGalleryCategories, DoneGalleryCategories},
    {"Wizard", InitWizards, DoneWizards},
    {"RepositoryManager", InitRepositoryManager, DoneRepositoryManager},
    {"Templates", InitTemplates, DoneTemplates},
    {"NewItems", InitNewItems, DoneNewItems},
    {"NewItemsServices", InitNewItemsServices, DoneNewItemsServices},
    {"NewItemPalette", InitNewItemPalette, DoneNewItemPalette},

    // The start-up registration comes last: it loads the other packages.
    {"TavrinReg", RegisterStartupServices, UnregisterStartupServices},
};

}  // namespace
}  // namespace tavrin

// Exports the table together with the package's description, written as a "Key=value" line that
// ends in a newline. No row above fills in the Register member that the touch package's table
// uses; this package registers its start-up services through the start function of its last row.
// That row is also the first to end, so UnregisterStartupServices clears the other packages while
// the rows above are still up. Likewise "EditorBuffer" starts before "DocModule" and ends after
// it, so DoneDocModules still finds the buffers. Moving a row changes both sequences, so check
// what it needs at its start and who needs it at the end.
LINTERA_PACKAGE(tavrin::Units, "Description=Lintera core\n")
