#pragma once

#include <QTextBrowser>
#include <memory>
#include <string>

#include "base/Interfaces.h"
#include "plugin-api/DesignIntf.h"
#include "quenmar/DbgSiteAS.h"
#include "ui/Forms.h"

class QLabel;

/// The window of a page producer: its page as the producer would show it, with the template's script run at design
/// time. The script runs off the main thread; the window says when it ends, fails or is stopped by the time-out.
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

    /// Renders the page again; the window stays usable while its script runs.
    void Refresh();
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
};

}  // namespace quenmar
