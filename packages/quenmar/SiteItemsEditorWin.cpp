/*
 * Shows a page producer's template in a preview window. Refresh picks the template text; a page
 * without script goes straight to the preview, and one with script goes to the script site, whose
 * outcome comes back through ShowOutcome. Debug takes the same road through Refresh, and the
 * site's debugger callback opens a debugger window that also reports to ShowOutcome. Show keeps
 * one window per producer in a static map of weak pointers, so a window that was closed is made
 * anew at the next call.
 */
#include "quenmar/SiteItemsEditorWin.h"

#include <QLabel>
#include <QPointer>
#include <map>

#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "quenmar/DsgnCntxt.h"
#include "quenmar/InetEnvOptions.h"
#include "quenmar/PageObjects.h"
#include "quenmar/ScriptDebuggerWin.h"
#include "script-engine/PageScript.h"
#include "ui/Layout.h"
#include "ui/QtText.h"

namespace quenmar {
namespace {

// The ampersand must be replaced first: done last, it would turn the "&lt;" made from "<" into
// "&amp;lt;". So "a<b" gives "a&lt;b".
std::string Escaped(std::string_view text) {
    return ReplaceStr(ReplaceStr(ReplaceStr(text, "&", "&amp;"), "<", "&lt;"), ">", "&gt;");
}

/// The tags that a page module's producer fills in from the module itself; others stay empty at design time.
std::string WithModuleTags(std::string page, std::string_view moduleName) {
    for (const char* tag : {"<#PageName>", "<#PageTitle>"})
        page = ReplaceStr(page, tag, Escaped(moduleName));
    return page;
}

/// The text of the file as the editor holds it, which may not be saved yet; else as the disk does.
std::string CurrentText(const std::string& file) {
    // An editor is found only when its file name equals the given one character for character; a
    // path spelled another way falls through to the disk.
    if (const auto modules = Service<IOTAModuleServices>())
        for (int m = 0; m < modules->GetModuleCount(); ++m)
            if (const auto module = modules->GetModule(m))
                for (int e = 0; e < module->GetModuleFileCount(); ++e)
                    if (const auto editor = Supports<IOTASourceEditor>(module->GetModuleFileEditor(e));
                        editor && editor->GetFileName() == file) {
                        const auto reader = editor->CreateReader();
                        std::string text;
                        // Reads in parts of up to 65536, each starting where the collected text
                        // ends. Only an empty part ends the loop, so a part shorter than asked for
                        // loses nothing.
                        for (std::string part; !(part = reader->GetText(static_cast<int>(text.size()), 65536)).empty();)
                            text += part;
                        // An editor that holds no text yields an empty string; the disk is not
                        // read instead.
                        return text;
                    }
    // A missing file counts as an empty template and raises no error.
    return FileExists(file) ? ReadFile(file) : std::string();
}

// Entries stay in the map after their window is gone. The QPointer then turns null, which is how
// Show sees that a new window is needed.
std::map<IDesignComponent*, QPointer<TSiteItemsEditorWin>>& Windows() {
    static std::map<IDesignComponent*, QPointer<TSiteItemsEditorWin>> windows;
    return windows;
}

}  // namespace

TPagePreview::TPagePreview() {
    setObjectName("PreviewBrowser");
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

// An invalid variant leaves images and style sheets named by the page unloaded. The page itself is
// not affected, since setHtml hands its text over directly.
QVariant TPagePreview::loadResource(int, const QUrl&) { return {}; }

// The base class is initialised first, so the title, such as "WebModule1.PageProducer1", is built
// before designer and producer are moved into the fields.
TSiteItemsEditorWin::TSiteItemsEditorWin(Ref<IDesigner> designer, Ref<IDesignComponent> producer)
    : TDialog(Format("%s.%s", designer->GetRootComponent()->GetName(), producer->GetName())),
      FDesigner(std::move(designer)),
      FProducer(std::move(producer)),
      FSite(this) {
    setObjectName("SiteItemsEditorWin");
    setModal(false);
    // Closing destroys the window, and with it every plain pointer or reference to it goes stale.
    setAttribute(Qt::WA_DeleteOnClose);
    FPreview = new TPagePreview();
    FStatus = Label("StatusLabel");
    auto* refresh = Button("RefreshButton", "&Refresh", [this] { Refresh(); });
    auto* debug = Button("DebugButton", "&Debug", [this] { Debug(); });
    SetBody(Column{Stretch(FPreview), Row{FStatus, Stretch(), debug, refresh}});
    resize(640, 480);
    FSite.SetDebugger([this](const TScriptFile& file, bool breakOnFirstStatement, int breakLine) {
        OpenDebugger(file, breakOnFirstStatement, breakLine);
    });
}

TSiteItemsEditorWin::~TSiteItemsEditorWin() {
    // The debugger window's callback holds this window, so it is closed here, while the fields
    // that ShowOutcome uses still exist.
    if (FDebugger)
        FDebugger->close();
}

TScriptDebuggerWin* TSiteItemsEditorWin::Debugger() const { return FDebugger; }

void TSiteItemsEditorWin::Debug() {
    // The callback is an ordinary Refresh, so a template without page script is just shown and no
    // debugger window opens.
    TScriptDebugger().StartScriptDebugging([this] { Refresh(); });
}

void TSiteItemsEditorWin::OpenDebugger(const TScriptFile& file, bool breakOnFirstStatement, int breakLine) {
    // The earlier debugger is closed before its pointer is overwritten; otherwise the destructor
    // could no longer reach it.
    if (FDebugger)
        FDebugger->close();
    FStatus->setText("The page's script runs under the script debugger");
    FDebugger = new TScriptDebuggerWin(file, breakOnFirstStatement, breakLine,
                                       [this](const TScriptOutcome& outcome) { ShowOutcome(outcome); });
    FDebugger->show();
    FDebugger->raise();
}

std::string TSiteItemsEditorWin::TemplateText(const Ref<IDesignComponent>& producer, const Ref<IDesigner>& designer) {
    // Trim serves the test only: text of nothing but blanks counts as none, while other text is
    // returned with its blanks.
    if (std::string text = producer->GetPropValue("HTMLDoc"); !Trim(text).empty())
        return text;
    const std::string root = designer->GetRoot() ? designer->GetRoot()->GetFileName() : std::string();
    std::string file = producer->GetPropValue("HTMLFile");
    // A relative name is taken from the module's folder, so "page.html" beside "/proj/Unit1.pas"
    // means "/proj/page.html". Without a module file name it stays relative.
    if (!file.empty() && !IsAbsolutePath(file) && !root.empty())
        file = JoinPath(ExtractFilePath(root), file);
    // The module's own template, as the design context finds the page of that name.
    if (file.empty())
        if (const auto context = WebContext())
            file = context->FindPageInfo(designer->GetRootComponent()->GetName()).GetPageFile();
    // The last choice is the module's own name with the configured extension: "Unit1.pas" and
    // "html" give "Unit1.html". The dot is added here, so the option holds none.
    if (file.empty() && !root.empty())
        file = ChangeFileExt(root, "." + TInternetEnvOptions::Read().HTMLExt);
    return file.empty() ? std::string() : CurrentText(file);
}

void TSiteItemsEditorWin::Refresh() {
    const std::string text = TemplateText(FProducer, FDesigner);
    const std::string module = FDesigner->GetRootComponent()->GetName();
    if (!HasPageScript(text)) {
        // A run begun for an earlier text is stopped first, because its outcome would replace the
        // plain page shown here.
        FSite.Stop();
        FPreview->setHtml(ToQt(WithModuleTags(text, module)));
        FStatus->setText({});
        return;
    }
    const TScriptFile file{.ApplicationName = module,
                           .ScriptText = PageScriptOf(text),
                           .TemplateText = text,
                           .GlobalObjects = ScriptObjectsOf(FDesigner)};
    // Set before the run starts, so that it cannot overwrite the status that ShowOutcome sets.
    FStatus->setText("Running the page's script...");
    FSite.RunExpression(file, TInternetEnvOptions::Read().ScriptTimeout,
                        [this](const TScriptOutcome& outcome) { ShowOutcome(outcome); });
}

void TSiteItemsEditorWin::ShowOutcome(const TScriptOutcome& outcome) {
    if (outcome.Errors.empty()) {
        // The module tags are filled in after the run, so tags that the script itself writes are
        // replaced too.
        FPreview->setHtml(ToQt(WithModuleTags(outcome.Output, FDesigner->GetRootComponent()->GetName())));
        FStatus->setText({});
        return;
    }
    // With even one error the script's output is dropped, and the page lists the errors instead.
    // The status line has room for the last one only.
    std::string page = "<html><body>";
    for (const auto& error : outcome.Errors)
        page += "<p><b>" + Escaped(error) + "</b></p>";
    FPreview->setHtml(ToQt(page + "</body></html>"));
    FStatus->setText(ToQt(outcome.Errors.back()));
}

std::string TSiteItemsEditorWin::Status() const { return FromQt(FStatus->text()); }

TSiteItemsEditorWin& TSiteItemsEditorWin::Show(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& producer) {
    // Indexing adds a null pointer for a new producer, so the test below covers both a first call
    // and a closed window. An open window is reused but still refreshed.
    auto& window = Windows()[producer.Get()];
    if (!window)
        window = new TSiteItemsEditorWin(designer, producer);
    window->show();
    window->raise();
    window->Refresh();
    return *window;
}

}  // namespace quenmar
