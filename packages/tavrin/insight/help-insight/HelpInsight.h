#pragma once

#include <QTextBrowser>
#include <memory>
#include <optional>
#include <string>

#include "plugin-api/HelpInsight.h"
#include "tavrin/services/ui/HookControls.h"
#include "ui/Hints.h"

/// Help Insight: the description of a symbol, a page of HTML that the module of the page supplies, in a small window
/// that never takes the keyboard focus. It shows when the mouse rests on a symbol, on the View menu's command, and
/// beside the completion list.
namespace tavrin {

class TCustomEditControl;

/// Serves the "helpinsight" protocol itself: the page, and the images and style sheets that it refers to from the
/// template folder. It runs no scripts and reaches no network. Links are followed only when clicked.
class THelpInsightBrowser : public QTextBrowser {
public:
    explicit THelpInsightBrowser(QWidget* parent = nullptr);

    void SetPage(std::string html);
    const std::string& Page() const { return FPage; }
    void SetIgnoreClicks(bool ignore) { FIgnoreClicks = ignore; }
    /// Where the page's references are looked for.
    void SetTemplateDirectory(std::string directory) { FTemplateDirectory = std::move(directory); }

    QVariant loadResource(int type, const QUrl& name) override;

    /// A click on a link of the protocol, with the name of the request.
    std::function<void(const std::string& name)> OnLink;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::string FPage;
    std::string FTemplateDirectory;
    bool FIgnoreClicks = false;
};

class THelpInsightWindow : public THintWindow, public IEditorHook {
public:
    THelpInsightWindow();

    void Prepare(const THintInfo& info) override;
    /// A hover tip stays while the mouse is over it, so that its links can be reached.
    bool ShouldHideHint() override;
    /// Shows the page at the point, sized to it.
    void ActivateWideHint(QPoint at, const std::string& html);
    /// Shows the page sized to it below the line, both in global coordinates, or above it where the line's screen has
    /// no room below.
    void ActivateBesideLine(const QRect& line, const std::string& html);
    /// A page that arrives later is not shown.
    void CancelHelpRequest();
    /// The completion list that it accompanies; it stays beside that.
    void SetCodeInsightWindow(QWidget* list) { FInsightWindow = list; }
    void SetIgnoreClicks(bool ignore) { FBrowser->SetIgnoreClicks(ignore); }
    /// Hides on a key in that control; null only unhooks.
    void AddHook(TCustomEditControl* control);
    /// Who answers the page's type links: the module that described it.
    void SetHelpInsight(Ref<IOTAHelpInsight> help) { FHelp = std::move(help); }

    THelpInsightBrowser& Browser() { return *FBrowser; }

    THookResult KeyDown(const QKeyEvent&) override;

private:
    void Load(const std::string& html, bool typePage);
    void FollowLink(const std::string& name);
    friend void HelpInsightAnswerReady();
    void Activate(QPoint at, const std::string& html);
    void FitToMonitor();
    void FitBesideLine(const QRect& line);
    /// Beside the completion list: narrower where the screen ends, or to the list's left when too little is left.
    void FitBesideList();

    THelpInsightBrowser* FBrowser;
    Ref<IOTAHelpInsight> FHelp;
    QPointer<QWidget> FInsightWindow;
    /// The line of the editor that the page describes, when it does.
    std::optional<QRect> FLine;
    TWeak<TCustomEditControl> FHooked;
    QPointer<QWidget> FOldFocus;
    bool FHelpCanceled = false;
};

/// For the editor's hint: fills the hint in and answers true when the symbol at the line and column (a byte of the
/// line, from 1) has a description, or the description is on its way ("Parsing...").
bool ShowHelpInsightTip(TCustomEditControl& control, int line, int col, THintInfo& info);
/// The same for the description that `help` gives.
bool ShowHelpInsightTip(TCustomEditControl& control, const Ref<IOTAHelpInsight>& help, int line, int col,
                        THintInfo& info);
/// The mouse has left the place of a request that has not delivered.
void CancelHelpInsightTip();
/// For a module that answers nothing now because what it needs is not there yet (the compiler is held, units are
/// being read): said while it answers, it makes the View menu's request wait for HelpInsightAnswerReady, where an
/// empty answer otherwise tells that nothing is known.
void HelpInsightAnswerLater();
/// For a module that answered nothing yet: asks again for the type page that a help window waits for, for the View
/// menu's request that waits while its caret stays, and for the tip of the place where the mouse still rests.
void HelpInsightAnswerReady();
/// The View menu's command: the description of what the personality chooses, or the answer that nothing is known of
/// it in the status bar; one that the module cannot answer yet shows when it can.
void ShowEditorHelpInsightTip(TCustomEditControl& control);
/// The same with the description of that module; answers the window, or null when there is nothing to show.
THelpInsightWindow* ShowEditorHelpInsightTip(TCustomEditControl& control, const Ref<IOTAHelpInsight>& help);
/// Whether the module of the front page offers a description now.
bool HelpInsightAvailable();
/// For the completion list; clicks in it are ignored.
std::unique_ptr<THelpInsightWindow> CreateHelpInsightWindow();

void InitHelpInsight();
void DoneHelpInsight();

}  // namespace tavrin
