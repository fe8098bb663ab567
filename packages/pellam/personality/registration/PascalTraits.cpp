/*
 * Answers the core's questions about Pascal editing, projects and compiling, mostly by passing
 * them to the routines that do the work. Compiler messages take the longest path: each is offered
 * to the message takers, filtered, counted, and then sent either to the running build's callback
 * or to the message view. The lists of units and forms are built from the project's file entries,
 * which are either uses entries or containers. The classes keep no state of their own here, but
 * the message filter depends on global flags of the compiler.
 */
#include "pellam/personality/registration/PascalTraits.h"

#include "base/Format.h"
#include "base/Paths.h"
#include "base/Threads.h"
#include "pellam/packages/designer/EmbeddedDesignerForm.h"
#include "pellam/packages/packagedialogs/CompInfo.h"
#include "pellam/personality/compiler/OptStr.h"
#include "pellam/personality/compiler/PasCppComInOut.h"
#include "pellam/personality/options/CompilerOptions.h"
#include "pellam/personality/project/BaseSarvikProject.h"
#include "pellam/personality/registration/UnitSearch.h"
#include "pellam/source-model/assist/PasBlockCompletion.h"
#include "pellam/source-model/assist/PasMethodNavigate.h"
#include "pellam/source-model/project/UsesList.h"
#include "plugin-api/HelpServices.h"
#include "plugin-api/PascalSymbols.h"
#include "plugin-api/Personalities.h"
#include "tavrin/build/msbuild/MSBuild.h"
#include "tavrin/build/platforms/Platforms.h"
#include "tavrin/build/progress/ProgressMonitor.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/project-manager/nodes/ContainerMgr.h"
#include "tavrin/projects/documents/ModuleOperations.h"
#include "tavrin/projects/project/ProjectModule.h"

namespace pellam {
namespace {

// The letters stand in the order of the TMsgKind values, which index the string directly. A kind
// that is added or moved needs the same change here.
char LetterOf(TMsgKind kind) {
    return "HWEFI"[static_cast<int>(kind)];
}

// The letter E with number 2003 gives "cm_E2003_Sarvik". The message line and the build report
// both take their keyword from here, so the two lead to the same help topic.
std::string HelpKeywordOf(TMsgKind kind, int number) {
    return Format("cm_%s%d_Sarvik", LetterOf(kind), number);
}

class TPascalCompilerMessageLine : public TPasCppCompilerMessageLine {
public:
    using TPasCppCompilerMessageLine::TPasCppCompilerMessageLine;

    void ShowHelp() override {
        const auto help = Service<IOTAHelpServices>();
        // A line of another tool has numbers that mean nothing in the Pascal help, so no help is
        // shown for it.
        if (!help || (Tool() != TCompType::None && Tool() != TCompType::Pascal))
            return;
        const std::string keyword = HelpKeywordOf(Kind(), ErrorIndex());
        // A message without a topic of its own falls back to the general topic on compiler
        // messages.
        help->ShowKeywordHelp(help->UnderstandsKeyword(keyword) ? keyword : "compilermessages");
    }
};

bool IsWanted(const TCompilerMessage& message) {
    const auto takers = Service<ICompilerMessageTakers>();
    // The offer is made before any filter applies, so the takers also see messages that are
    // dropped afterwards, and fatal ones too.
    const bool intercepted = takers && takers->Offer(message);
    const bool unasked = CompilerKibbitzing || CompilerPreparing || Preloading;
    // A fatal message passes whatever the flags and takers say. A warning that comes while
    // Preloading is set passes only if no taker claims it and ShowKibbitzErrors is on.
    return message.Kind == TMsgKind::Fatal ||
           (!intercepted && (!unasked || ShowKibbitzErrors) && (message.Kind != TMsgKind::Info || InfoMsgs));
}

// The reference is empty for a message without text and for information, which goes to the output
// as a plain line. So a caller cannot count on having a line to attach children to.
TOTAMessageRef ReportToBuild(ICallBackObject& build, const TCompilerMessage& message) {
    if (message.Message.empty())
        return {};
    if (message.Kind == TMsgKind::Info) {
        build.AddOutputLine(message.Message);
        return {};
    }
    // A negative index means the message has no number and its text goes out bare; otherwise index
    // 2003 with letter E gives "E2003 " before the text. Columns are counted from 0 in the message
    // and from 1 in the report, so a StartCol of 4 becomes column 5.
    return build.AddBuildMessage(
        {.FileName = message.FileName,
         .MessageStr = message.ErrIdx < 0 ? message.Message
                                          : Format("%s%d %s", LetterOf(message.Kind), message.ErrIdx, message.Message),
         .ToolName = "ORMIC",
         .LineNumber = message.Line,
         .ColumnNumber = message.StartCol + 1,
         .Parent = message.ParentMsg,
         .HelpKeyword = HelpKeywordOf(message.Kind, message.ErrIdx)},
        message.Kind);
}

TOTAMessageRef ShowLine(const TCompilerMessage& message) {
    auto line = std::make_unique<TPascalCompilerMessageLine>(
        CompType, message.Kind, TMessagePlace{ExpandFileName(message.FileName), message.Line, message.EndCol + 1},
        message.Message, "", message.ErrIdx);
    // A parent that is missing or is not a TLine gives null here, and the line then goes to the
    // top level of the build group. Ownership moves to the parent or the group, and the result
    // refers to the line stored there.
    auto* parent = dynamic_cast<TLine*>(message.ParentMsg.Get());
    return parent ? &parent->AddChild(std::move(line)) : &LineBufferList().BuildGroup().Add(std::move(line));
}

}  // namespace

// Editing

Ref<IOptionSet> TPascalPersonalityTraits::CreateOptionSet(std::string_view fileName, bool loadIfExists) {
    return New<TNamedOptionSet>(fileName, sSarvikPersonality, loadIfExists);
}

std::string TPascalPersonalityTraits::GetCompilerOptionsText() {
    return CompilerOptions();
}

bool TPascalPersonalityTraits::CompleteBlock(TEditView& view, TEdPos /*token*/) {
    const Ref<IOTAEditView> page = view.GetOTAEditView();
    // The position comes from the view's cursor, and the token handed in is not used.
    const TEdPos caret = view.EkView.Cursor;
    return page && Complete(*page, {caret.Col, caret.LineNum});
}

bool TPascalPersonalityTraits::Navigate(IOTAEditView& view, TOTANavigateType type, bool classOnly) {
    // The qualified name selects the free function. Without it the call would find this method
    // again and never end.
    return pellam::Navigate(view, type, classOnly);
}

void TPascalPersonalityTraits::OpenFileAtCursor(TEditView& view) {
    constexpr int MaxNameLength = 255;
    std::string name = GetFileNameEditorToken(&view, MaxNameLength, FileChars());
    // A bare "Utils" becomes "Utils.pas", while "Utils.inc" stays as it is. An empty name is
    // passed on empty.
    if (!name.empty() && ExtractFileExt(name).empty())
        name += ".pas";
    OpenModuleFile(name, view.GetFileName());
}

std::string TPascalPersonalityTraits::GetProjectSearchPath(ICustomProject& project) {
    TCompilerOptions* options = CompilerOptionsOf(project.GetOptions());
    return options ? options->Get(opt::UnitDir) : "";
}

// Projects and modules

bool TPascalPersonalityTraits::CanView() {
    return ActiveProjectModule();
}

TViewFiles TPascalPersonalityTraits::GetViewFiles(ICustomProject& project) {
    return CommonViewUnit(project);
}

bool TPascalPersonalityTraits::CanToggle() {
    TDocModule* module = ActiveModule();
    return module && (module->HasForm() || module->Views().ExternalViewerActive());
}

void TPascalPersonalityTraits::Toggle() {
    // With the embedded designer the form is the edit window's "Design" tab.
    if (CanToggle() && !ToggleEmbeddedDesigner())
        ToggleForm();
}

TViewFiles TPascalPersonalityTraits::GetViewForms(ICustomProject& project) {
    return CommonViewForm(project);
}

TViewFiles CommonViewUnit(ICustomProject& project) {
    using enum TUsesFormType;
    constexpr TUsesFormTypes Sources{Form, DataModule, ProjUnit, Unit, Rc, Asm, Def, IDL};
    TViewFiles units;
    // A uses entry is judged by its kind and must have a file name; any other entry counts if its
    // container can be viewed.
    for (const auto& entry : project.GetProjectFileEntries())
        if (AsUsesEntry(entry.Get()) ? !entry->FileName().empty() && Sources.Has(KindOf(*entry))
                                     : bool(GetContainerInterface<IViewable>(*entry)))
            units.emplace(entry->FileName(), ExtractFileName(entry->FileName()));
    return units;
}

TViewFiles CommonViewForm(ICustomProject& project) {
    const TFileEntries entries = project.GetProjectFileEntries();
    // The forms of containers are collected first over all entries, so the second pass can skip
    // units whose parent is listed already, whatever order the entries come in. A container form
    // without a name is shown under its file name.
    TViewFiles containerForms;
    for (const auto& entry : entries)
        if (const auto form = AsUsesEntry(entry.Get()) ? nullptr : GetContainerInterface<IViewableForm>(*entry))
            containerForms.emplace(entry->FileName(), form->GetFormName().empty() ? ExtractFileName(entry->FileName())
                                                                                  : form->GetFormName());
    TViewFiles forms = containerForms;
    for (const auto& entry : entries)
        if (const TUsesEntry* unit = AsUsesEntry(entry.Get());
            unit && !unit->FileName().empty() && !unit->FormName.empty() && unit->UsesFormType != TUsesFormType::Rc &&
            !containerForms.contains(unit->Parent))
            forms.emplace(unit->FileName(), unit->FormName);
    return forms;
}

bool TPascalPersonalityTraits::CanCompile(const Ref<ICustomProject>& project) {
    const auto intf = Supports<TCustomCodeIProject>(project);
    return intf && dynamic_cast<TBaseSarvikProject*>(intf->Project());
}

void TPascalPersonalityTraits::ShowProjectInformation(const Ref<ICustomProject>& project) {
    ShowCompileInformation(project);
}

bool TPascalPersonalityTraits::IsReservedWord(std::string_view word) {
    return IsPascalReservedWord(word);
}

// "Main.cfm" leads to the open "Main.pas" whatever `wantForm` says, and to null if that is not
// open. "Main.pas" with `wantForm` tries "Main.sfm", "Main.cfm" and "Main.mfm" in that order and
// takes the first one open.
TDocModule* TPascalPersonalityTraits::FindModuleFile(std::string_view fileName, bool wantForm) {
    for (const char* formExt : {".sfm", ".cfm", ".mfm"}) {
        if (HasExtension(fileName, formExt))
            return FindDocModule(ChangeFileExt(fileName, ".pas"));
        if (wantForm && HasExtension(fileName, ".pas"))
            if (TDocModule* form = FindDocModule(ChangeFileExt(fileName, formExt)))
                return form;
    }
    return nullptr;
}

// Compiling

Ref<ICompiler> TPascalNativeCompilerTrait::GetCompiler(std::string_view platform) {
    const auto compiler = PlatformManager().GetCompiler(platform, sSarvikPersonality);
    // A platform without a Sarvik compiler gets the one for 64-bit Linux, and the result is still
    // null if that is not there either.
    return compiler ? compiler : PlatformManager().GetCompiler(cLinux64Platform, sSarvikPersonality);
}

TOTAMessageRef TPascalMessageLineTrait::CreateMessageLine(const TCompilerMessage& message) {
    TOTAMessageRef line;
    if (IsWanted(message)) {
        // Counting happens after the filter, so a dropped message does not show up in the totals.
        // The display is refreshed once the line exists.
        ProgressMonitor().IncErrorCount(message.Kind);
        ICallBackObject* build = MessageCallBack();
        line = build ? ReportToBuild(*build, message) : ShowLine(message);
        ProgressMonitor().UpdateErrorCounts();
    }
    return line;
}

}  // namespace pellam
