#pragma once

#include <QPointer>
#include <QTextBrowser>
#include <memory>
#include <string>

#include "base/Interfaces.h"
#include "plugin-api/DesignIntf.h"
#include "quenmar/DbgSiteAS.h"
#include "ui/Forms.h"

class QLabel;

namespace quenmar {
class TScriptDebuggerWin;
}

/// The window of a page producer: its page as the producer would show it, with the template's script run at design
/// time. The script runs off the main thread; the window says when it ends, fails or is stopped by the time-out.
/// Debug runs the script under the script debugger from its first statement, and a script that fails offers to.
namespace quenmar {

/// Shows the page only: it follows no link and loads nothing, neither from the network nor from files.
class TPagePreview : public QTextBrowser {
public:
    TPagePreview();
    QVariant loadResource(int type, const QUrl& name) override;
};

class TSiteItemsEditorWin : public TDialog {
public:
    TSiteItemsEditorWin(Ref<IDesigner> designer, Ref<IDesignComponent> producer);
    ~TSiteItemsEditorWin() override;

    /// Renders the page again; the window stays usable while its script runs.
    void Refresh();
    /// Renders the page with its script under the script debugger, which stops at the first statement.
    void Debug();
    /// The debugger's window of the last debug run, while it is open.
    TScriptDebuggerWin* Debugger() const;
    bool Running() const { return FSite.Running(); }
    std::string Status() const;

    /// The template of the producer: its own text, else its file, else the module's template file.
    static std::string TemplateText(const Ref<IDesignComponent>& producer, const Ref<IDesigner>& designer);

    /// One window for each producer.
    static TSiteItemsEditorWin& Show(const Ref<IDesigner>& designer, const Ref<IDesignComponent>& producer);

private:
    Ref<IDesigner> FDesigner;
    Ref<IDesignComponent> FProducer;
    TPagePreview* FPreview;
    QLabel* FStatus;
    TDesignerDebugScriptSite FSite;
    QPointer<TScriptDebuggerWin> FDebugger;

    void ShowOutcome(const TScriptOutcome& outcome);
    void OpenDebugger(const TScriptFile& file, bool breakOnFirstStatement, int breakLine);
};

}  // namespace quenmar
