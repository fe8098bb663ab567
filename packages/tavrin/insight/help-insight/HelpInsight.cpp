/*
 * Asks the current module what it knows of a symbol and shows the answer as an HTML page in a
 * small tool window. Requests come by two ways: a mouse tip, whose query runs as a task on the
 * parser thread, and a command for the caret, which queries at once and reuses one shared window.
 * An answer that is not there yet is remembered in the file's globals, and HelpInsightAnswerReady
 * asks again for whatever still waits. The window loads the page into its browser, sizes itself by
 * the text, then fits itself beside the line, beside the completion list or onto the monitor.
 * Links in the page come back to the window, which opens a source file or loads the page of a
 * type.
 */
#include "tavrin/insight/help-insight/HelpInsight.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

#include "base/Files.h"
#include "plugin-api/EditView.h"
#include "plugin-api/HelpInsight.h"
#include "plugin-api/ModuleServices.h"
#include "plugin-api/Modules.h"
#include "plugin-api/Services.h"
#include "plugin-api/SourceEditor.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/control/EditorStatus.h"
#include "tavrin/insight/help-insight/HelpInsightPages.h"
#include "tavrin/projects/documents/ShowSource.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/BackgroundCompile.h"
#include "tavrin/services/IDEServices.h"
#include "tavrin/services/parser/ParserThread.h"
#include "ui/Connect.h"
#include "ui/Forms.h"
#include "ui/Hints.h"
#include "ui/QtText.h"

namespace tavrin {
namespace {

// The least width of a page that is not a followed type link; twice this is the most such a page
// takes.
constexpr int DefaultWidth = 350;
constexpr int MinimumHeight = 50;
/// Narrower than this, a page beside the completion list goes to the list's other side.
constexpr int LeastWidthBeside = 120;
constexpr TMilliseconds AskAgain{500};
// Also the mark by which AskAgainWhileParsing knows its own hint, so the shown text must stay
// exactly this one.
constexpr std::string_view ParsingHint = "Parsing...";
constexpr TMilliseconds HoverHideTimeout{65535};
// The scheme of the page's base address: relative names in a page resolve to it and so reach
// loadResource or OnLink.
constexpr std::string_view Scheme = "helpinsight";
constexpr std::string_view NothingKnownText = "Help Insight knows nothing of the name at the cursor";

// Line and Col go into the query as the place asked for and come back as the place of the symbol,
// both counted from 1. Width is in characters.
struct THelpInsightResult {
    std::string Info;
    int Line = 0, Col = 0, Width = 0;
};

// The one tip query under way or done but not yet fetched. While it is set, no second task is
// started.
Ref<IParserTask> PendingHelpInsightTask;
QPointer<THelpInsightWindow> SharedHelpInsightWindow;

/// The type link that a window follows, whose page did not come at once.
QPointer<THelpInsightWindow> TypePageWaiter;
// The link's name as FollowLink got it; it has a meaning only while TypePageWaiter is set.
std::string TypePageWaited;
/// The place of a tip that had no page, in its control's coordinates.
QPointer<QWidget> TipControl;
QPoint TipAt;

/// Set by a module, while it answers, when its answer is not known yet.
bool AnswerComesLater = false;
/// The View menu's request whose answer was not known yet: it is asked again once the module has it, while its page
/// shows in that control with the caret where it was.
struct TWaitingCommand {
    // Weak, since the control may be closed before the module has its answer; StillAsked then
    // finds null and the request lapses.
    TWeak<TCustomEditControl> Control;
    Ref<IOTAHelpInsight> Help;
    std::string FileName;
    int Line = 0, CharIndex = 0;
};
std::optional<TWaitingCommand> WaitingCommand;

std::string ShownFileName(const TCustomEditControl& control) {
    return control.CurEditView() ? control.CurEditView()->GetFileName() : std::string();
}

/// Whether the control still shows the page and caret of the request.
bool StillAsked(const TWaitingCommand& waiting) {
    // Scrolling does not end the request, but moving the caret by one character or turning to
    // another file does.
    const TCustomEditControl* control = waiting.Control.Get();
    return control && control->isVisible() && control->EkView() && ShownFileName(*control) == waiting.FileName &&
           control->PageState().CaretY() == waiting.Line && control->PageState().CharXIndex() == waiting.CharIndex;
}

Ref<IOTAHelpInsight> CurrentHelpInsight() {
    const auto modules = Service<IOTAModuleServices>();
    return modules ? Supports<IOTAHelpInsight>(modules->CurrentModule()) : nullptr;
}

/// The hint that still says its answer is on its way asks again, now that the answer is there.
void AskAgainWhileParsing(QPoint at) {
    // The text is compared because another hint may have taken the window since the query began;
    // that one is left alone.
    THintWindow* hint = CurrentHintWindow();
    if (hint && hint->isVisible() && hint->parentWidget() && Text(hint) == ParsingHint)
        ActivateHint(hint->parentWidget(), at);
}

/// Where the symbol starts, in the control's coordinates: the left of its first character, just below its line.
QPoint SymbolPoint(const TCustomEditControl& control, int line, int col) {
    // Columns count from 1 and character indexes from 0: column 5 is index 4, and column 0 is held
    // at index 0.
    const TEdPos pos = CharPosToEdPos(*control.EkView(), {std::max(col - 1, 0), line});
    return control.Geometry().PointFromEdPos(pos);
}

void OpenFileLink(const TFileLink& link, QWidget* oldFocus) {
    // The history entry is added before the module is opened, so it is there even when opening
    // fails.
    AddHistoryItem(link.File, link.Line, link.Col);
    const auto modules = Service<IOTAModuleServices>();
    const Ref<IOTAModule> module = modules ? modules->OpenModule(link.File) : nullptr;
    if (!module)
        return;
    module->ShowFilename(link.File);
    const auto editor = Supports<IOTASourceEditor>(module->GetCurrentEditor());
    if (!editor || editor->GetEditViewCount() == 0)
        return;
    const Ref<IOTAEditView> view = editor->GetEditView(0);
    // The link's column counts from 1, the character index from 0; ConvertPos turns the index into
    // the edit position that Move takes.
    const TOTAEditPos pos = view->ConvertPos(TOTACharPos{link.Line, std::max(link.Col - 1, 0)});
    view->GetPosition()->Move(pos.Line, pos.Col);
    view->Paint();
    // Gives the focus back to the widget that had it when the page was shown. The pointer is null
    // when there was none.
    if (oldFocus)
        oldFocus->setFocus();
}

}  // namespace

// The browser

THelpInsightBrowser::THelpInsightBrowser(QWidget* parent) : QTextBrowser(parent), FTemplateDirectory(fnTemplateDir()) {
    setObjectName("HelpInsightBrowser");
    // Neither the browser nor its viewport takes the focus, so a click in the page leaves the
    // keyboard with the editor.
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    // With this off, QTextBrowser does not navigate by itself but still emits anchorClicked, which
    // hands the link to OnLink.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setFrameStyle(QFrame::NoFrame);
    Connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == ToQt(Scheme) && OnLink)
            OnLink(HelpInsightRequestName(FromQt(url.toString(QUrl::FullyEncoded))));
    });
}

// Keeps the text for loadResource, which answers requests for the page itself from FPage. The base
// address is set before the HTML, because linked style sheets are fetched while it is parsed.
void THelpInsightBrowser::SetPage(std::string html) {
    FPage = std::move(html);
    document()->setBaseUrl(QUrl(ToQt(std::string(Scheme) + ":/default.html")));
    setHtml(ToQt(FPage));
}

// Serves what the document asks for: the page from memory, other names from the template
// directory. A foreign scheme gets an empty answer, so a page fetches nothing from outside through
// here.
QVariant THelpInsightBrowser::loadResource(int type, const QUrl& url) {
    if (url.scheme() != ToQt(Scheme))
        return {};
    const std::string name = HelpInsightRequestName(FromQt(url.toString(QUrl::FullyEncoded)));
    switch (ClassifyHelpInsightRequest(name)) {
        case THelpInsightRequest::Page: return QByteArray::fromStdString(FPage);
        // Links are the user's to follow, never an image's or a style sheet's.
        case THelpInsightRequest::FileLink:
        case THelpInsightRequest::TypeLink: return {};
        case THelpInsightRequest::TemplateFile: break;
    }
    // Decoded before it is resolved, so that ResolveTemplateFile judges the very name that is then
    // read; "a%20b.css" becomes "a b.css".
    const std::string decoded = FromQt(QUrl::fromPercentEncoding(QByteArray::fromStdString(name)));
    const std::optional<std::string> path = ResolveTemplateFile(FTemplateDirectory, decoded);
    if (path && FileExists(*path)) {
        try {
            return QByteArray::fromStdString(ReadFile(*path));
        } catch (const Exception&) {
            // Answered as a missing file.
        }
    }
    // A missing page is answered with a text that says so; a missing image or style sheet stays
    // empty.
    if (type == QTextDocument::HtmlResource)
        return QByteArray::fromStdString(UnableToLocatePage(decoded));
    return {};
}

// Accepting the event without passing it on ends it here, so an ignored click neither selects text
// nor reaches the parent.
void THelpInsightBrowser::mousePressEvent(QMouseEvent* event) {
    if (FIgnoreClicks || event->button() == Qt::RightButton)
        return event->accept();
    QTextBrowser::mousePressEvent(event);
}

void THelpInsightBrowser::mouseReleaseEvent(QMouseEvent* event) {
    if (FIgnoreClicks || event->button() == Qt::RightButton)
        return event->accept();
    QTextBrowser::mouseReleaseEvent(event);
}

void THelpInsightBrowser::contextMenuEvent(QContextMenuEvent* event) {
    // Accepted and dropped, so that the text browser's own menu does not open.
    event->accept();
}

// The window

THelpInsightWindow::THelpInsightWindow() : FBrowser(new THelpInsightBrowser) {
    setObjectName("HelpInsightWindow");
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    // The window must not become active when it shows, or the editor would lose the keys that are
    // being typed.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Base);
    auto* layout = new QVBoxLayout(this);
    // One pixel on each side; Load takes these two pixels off the window's width when it wraps the
    // text.
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(FBrowser);
    resize(DefaultWidth, 300);
    FBrowser->OnLink = [this](const std::string& name) { FollowLink(name); };
}

// Loads and sizes the page without moving or showing the window, unlike Activate.
void THelpInsightWindow::Prepare(const THintInfo& info) {
    FOldFocus = QApplication::focusWidget();
    FHelpCanceled = false;
    Load(info.HintStr, false);
}

// The page stays while the mouse is over it, so that the user can reach its links and scroll.
bool THelpInsightWindow::ShouldHideHint() {
    return !frameGeometry().contains(QCursor::pos());
}

void THelpInsightWindow::ActivateWideHint(QPoint at, const std::string& html) {
    // Forgets the line of an earlier call, so that Activate fits the page to the monitor instead.
    FLine.reset();
    Activate(at, html);
}

void THelpInsightWindow::ActivateBesideLine(const QRect& line, const std::string& html) {
    FLine = line;
    // QRect::bottom() is the line's last pixel row, so one more is the first row below it.
    Activate({line.left(), line.bottom() + 1}, html);
}

void THelpInsightWindow::Activate(QPoint at, const std::string& html) {
    FOldFocus = QApplication::focusWidget();
    FHelpCanceled = false;
    // A page already showing beside the completion list keeps its place while its text changes,
    // rather than jumping for each entry.
    if (!(FInsightWindow && isVisible()))
        move(at);
    Load(html, false);
    // The flag was cleared before Load, so a CancelHelpRequest that comes in while the page loads
    // keeps it from being shown.
    if (FBrowser->Page().empty() || FHelpCanceled)
        return;
    if (FInsightWindow)
        FitBesideList();
    else if (FLine)
        FitBesideLine(*FLine);
    else
        FitToMonitor();
    show();
    raise();
}

void THelpInsightWindow::CancelHelpRequest() {
    FHelpCanceled = true;
}

// The window listens to one control at a time: it leaves the former before it joins the next, and
// null only leaves.
void THelpInsightWindow::AddHook(TCustomEditControl* control) {
    if (FHooked)
        FHooked->HookControls.Remove(this);
    FHooked = control;
    if (control)
        control->HookControls.Add(this);
}

// Any key closes the page, and Pass lets the editor still handle that key.
THookResult THelpInsightWindow::KeyDown(const QKeyEvent&) {
    hide();
    AddHook(nullptr);
    return THookResult::Pass;
}

// Sizes the window by its text. The width is measured first and the text wrapped to it, since the
// height depends on the wrapping. With typePage, the window does not shrink below its present
// size, so following a link does not make it jump smaller.
void THelpInsightWindow::Load(const std::string& html, bool typePage) {
    FBrowser->SetPage(PrepareHelpInsightHtml(html));
    QTextDocument& document = *FBrowser->document();
    const QScreen* monitor = screen();
    const int limit = monitor ? monitor->availableGeometry().height() / 3 : 400;
    // No wrapping, so that idealWidth() gives the width the text would like to have.
    document.setTextWidth(-1);
    const int ideal = static_cast<int>(document.idealWidth()) + 4;
    // An ordinary page is 350 to 700 wide: an ideal width of 200 gives 350, 500 stays 500, and 900
    // gives 700.
    const int width = typePage ? std::max(this->width(), ideal) : std::max(DefaultWidth, std::min(ideal, 2 * DefaultWidth));
    document.setTextWidth(width - 2);
    int height = static_cast<int>(document.size().height());
    // Then 5 are added and 50 is the least: a text 10 high gives 25, 30 and at last 50. On a
    // monitor 900 high the limit is 300, so a long text gives 305 and scrolls.
    height = height < 25 ? 25 : std::min(height, limit);
    height += 5;
    if (typePage)
        height = std::max(height, this->height());
    resize(width, std::max(height, 50));
}

void THelpInsightWindow::FollowLink(const std::string& name) {
    switch (ClassifyHelpInsightRequest(name)) {
        case THelpInsightRequest::FileLink:
            // Hidden before the file opens, so the page does not lie over the source; a link that
            // cannot be parsed only closes the page.
            hide();
            if (const std::optional<TFileLink> link = ParseFileLink(name))
                OpenFileLink(*link, FOldFocus);
            break;
        case THelpInsightRequest::TypeLink:
            if (!FHelp)
                break;
            // The page replaces the present one in this same window. An empty answer leaves the
            // old page up and notes the link for HelpInsightAnswerReady.
            if (const std::string page = FHelp->QueryTypeHelpInsight(TypeLinkName(name)); !page.empty()) {
                TypePageWaiter = nullptr;
                Load(page, true);
            } else {
                // The module may answer later, when the compiler lets go.
                TypePageWaiter = this;
                TypePageWaited = name;
            }
            break;
        default: break;
    }
}

void THelpInsightWindow::FitToMonitor() {
    const QScreen* monitor = tessel::ScreenNearest(pos());
    if (!monitor)
        return;
    const QRect area = monitor->availableGeometry();
    QRect place = geometry();
    if (place.bottom() > area.bottom())
        place.setHeight(std::max(area.bottom() - place.top(), 50));
    // Moved left first, and narrowed only if the left edge then passes the monitor's: with a right
    // edge at 1919, a page 400 wide at 1700 ends at 2099 and moves by 180 to 1520.
    if (const int over = place.right() - area.right(); over > 0) {
        place.moveLeft(place.left() - over);
        if (place.left() < area.left()) {
            place.moveLeft(area.left());
            place.setWidth(area.width() - 20);
        }
    }
    setGeometry(place);
}

void THelpInsightWindow::FitBesideLine(const QRect& line) {
    // Where neither side holds the page whole, it takes the room of the side it went to, and scrolls.
    setGeometry(tessel::FitBesideLine(line, size()));
}

void THelpInsightWindow::FitBesideList() {
    const QScreen* monitor = tessel::ScreenNearest(pos());
    if (!monitor || !FInsightWindow)
        return;
    const QRect area = monitor->availableGeometry();
    QRect place = geometry();
    if (place.bottom() > area.bottom()) {
        place.setBottom(area.bottom());
        if (place.height() < MinimumHeight)
            place.setTop(area.bottom() + 1 - MinimumHeight);
    }
    if (const int over = place.right() - area.right(); over > 0) {
        // With the monitor's right edge at 1919, a page 500 wide at 1600 is 180 over and narrows
        // to 320. One 350 wide at 1850 is 280 over, and as only 70 would be left, it goes to the
        // list's left.
        if (place.width() - over > LeastWidthBeside) {
            place.setWidth(place.width() - over);
            // The narrower page grows longer: it takes the height it needs.
            QTextDocument& document = *FBrowser->document();
            document.setTextWidth(place.width() - 2);
            place.setHeight(static_cast<int>(document.size().height()) + 5);
        } else {
            // The page's last pixel column touches the list's first, and a left edge beyond the
            // monitor is pulled in, which narrows the page.
            place.moveRight(FInsightWindow->geometry().left() - 1);
            if (place.left() < area.left())
                place.setLeft(area.left());
        }
    }
    setGeometry(place);
}

// The requests

bool ShowHelpInsightTip(TCustomEditControl& control, int line, int col, THintInfo& info) {
    const Ref<IOTAHelpInsight> help = CurrentHelpInsight();
    return help && ShowHelpInsightTip(control, help, line, col, info);
}

bool ShowHelpInsightTip(TCustomEditControl& control, const Ref<IOTAHelpInsight>& help, int line, int col,
                        THintInfo& info) {
    // Asked before the module is, so a query does not start while a compile runs in the
    // background.
    if (GetBackgroundCompileActive() || !control.EkView())
        return false;
    // Holds the module's reference by value: the task takes a copy of this to the parser thread
    // and may outlive the caller.
    const auto query = [help](int line, int col) {
        THelpInsightResult result{.Line = line, .Col = col, .Width = 100};
        result.Info = help->QueryHelpInsight(result.Line, result.Col, result.Width);
        return result;
    };
    std::any value;
    if (!ParseThread) {
        // Without a parser thread the answer is fetched here, and the parsing hint is never
        // needed.
        value = query(line, col);
    } else {
        // A request that is on its way is answered when it is done, with the place that it was made for: until then
        // the hint says so, and the answer asks for the hint again as it arrives.
        if (!PendingHelpInsightTask)
            PendingHelpInsightTask = ParseThread->StartTask(false, [query, line, col, at = info.CursorPos](IParserTask& task) {
                // The value is stored before the call is posted, so that whoever asks again can
                // find it.
                task.SetValue("TaskResult", query(line, col));
                Post(nullptr, [at] { AskAgainWhileParsing(at); });
            });
        if (!PendingHelpInsightTask->IsFinished()) {
            info.ReshowTimeout = AskAgain;
            info.HintStr = ParsingHint;
            return true;
        }
        // Emptying the slot lets the next request start a task of its own. The answer may belong
        // to an earlier place than the one now asked for, so the code below goes by the result's
        // line and column.
        value = std::exchange(PendingHelpInsightTask, nullptr)->GetValue("TaskResult");
    }
    const auto* result = std::any_cast<THelpInsightResult>(&value);
    // The cast gives null when the task left no result; an empty text or a place not above zero
    // also means no tip.
    if (!result || result->Info.empty() || result->Line <= 0 || result->Col <= 0) {
        TipControl = info.HintControl;
        TipAt = info.CursorPos;
        return false;
    }
    TipControl = nullptr;
    const QPoint at = SymbolPoint(control, result->Line, result->Col);
    // One cell is added on each side of the symbol where the mouse may move: with cells of 8,
    // lines of 16, Width 5 and the point at (80, 40), that is x from 72 to 128 and y from 24 to
    // 39.
    const int cell = control.Geometry().CharWidth(), lineHeight = control.Geometry().LineRect(result->Line).height();
    // The point of a symbol lies just below its line.
    info.HintPos = control.viewport()->mapToGlobal(at);
    info.HintLine = QRect(control.viewport()->mapToGlobal(at - QPoint(0, lineHeight)), QSize(1, lineHeight));
    // The mouse may move over the symbol on its own line; a line below is another symbol's.
    info.CursorRect =
        QRect(QPoint(at.x() - cell, at.y() - lineHeight), QPoint(at.x() + result->Width * cell + cell, at.y() - 1));
    info.HintStr = result->Info;
    info.HideTimeout = HoverHideTimeout;
    info.CreateWindow = [help] {
        auto* window = new THelpInsightWindow;
        window->SetHelpInsight(help);
        return window;
    };
    return true;
}

// To be called by the module from within QueryHelpInsight: the flag is read as soon as that query
// returns empty.
void HelpInsightAnswerLater() {
    AnswerComesLater = true;
}

// Each waiting request is taken out of its global before it is asked again, because the new try
// may find no answer either and register itself anew.
void HelpInsightAnswerReady() {
    if (const auto waiting = std::exchange(WaitingCommand, std::nullopt);
        waiting && StillAsked(*waiting) && !GetBackgroundCompileActive())
        ShowEditorHelpInsightTip(*waiting->Control.Get(), waiting->Help);
    if (THelpInsightWindow* window = std::exchange(TypePageWaiter, nullptr); window && window->isVisible())
        window->FollowLink(std::exchange(TypePageWaited, {}));
    // Only while the mouse rests where it asked.
    if (QWidget* control = std::exchange(TipControl, nullptr);
        control && control->isVisible() && control->mapFromGlobal(QCursor::pos()) == TipAt)
        ActivateHint(control, TipAt);
}

// The slot is emptied as well, so the next tip starts a fresh task instead of waiting for the
// cancelled one.
void CancelHelpInsightTip() {
    if (const Ref<IParserTask> task = std::exchange(PendingHelpInsightTask, nullptr))
        task->Cancel();
}

void ShowEditorHelpInsightTip(TCustomEditControl& control) {
    if (!GetBackgroundCompileActive())
        if (const Ref<IOTAHelpInsight> help = CurrentHelpInsight())
            ShowEditorHelpInsightTip(control, help);
}

THelpInsightWindow* ShowEditorHelpInsightTip(TCustomEditControl& control, const Ref<IOTAHelpInsight>& help) {
    if (!control.EkView())
        return nullptr;
    // A new request replaces the one that waited. The flag is cleared too, since a tip's query may
    // have left it set.
    WaitingCommand.reset();
    AnswerComesLater = false;
    // Zeros name no place; if the module leaves them so, the page is put at the caret.
    int line = 0, col = 0, width = 100;
    const std::string html = help->QueryHelpInsight(line, col, width);
    if (html.empty()) {
        // The units that the answer needs are still being read: it shows once they are, unless the user has gone on.
        if (std::exchange(AnswerComesLater, false))
            WaitingCommand = TWaitingCommand{&control, help, ShownFileName(control), control.PageState().CaretY(),
                                             control.PageState().CharXIndex()};
        else if (TCustomStatus* status = control.Status())
            status->SetTempText(NothingKnownText);
        return nullptr;
    }
    if (line <= 0 || col <= 0) {
        line = control.PageState().CaretY();
        // The caret's index counts from 0, while SymbolPoint takes a column from 1.
        col = control.PageState().CharXIndex() + 1;
    }
    // The point of a symbol lies just below its line.
    const int lineHeight = control.Geometry().LineRect(line).height();
    const QRect symbol(control.viewport()->mapToGlobal(SymbolPoint(control, line, col) - QPoint(0, lineHeight)),
                       QSize(1, lineHeight));
    // The pointer turns null by itself when the window is destroyed, and then a new one is made.
    if (!SharedHelpInsightWindow)
        SharedHelpInsightWindow = new THelpInsightWindow;
    // Hooked to the control that asks now, so that the next key there closes the page.
    SharedHelpInsightWindow->AddHook(&control);
    SharedHelpInsightWindow->SetHelpInsight(help);
    SharedHelpInsightWindow->ActivateBesideLine(symbol, html);
    return SharedHelpInsightWindow;
}

bool HelpInsightAvailable() {
    const Ref<IOTAHelpInsight> help = CurrentHelpInsight();
    return help && help->HelpInsightAvailable();
}

// The caller owns this window, unlike the shared one. Its clicks are ignored, so its links cannot
// be followed with the mouse.
std::unique_ptr<THelpInsightWindow> CreateHelpInsightWindow() {
    auto window = std::make_unique<THelpInsightWindow>();
    window->SetIgnoreClicks(true);
    return window;
}

namespace {

class TEditorHelpInsight : public IEditorHelpInsight {
public:
    bool ShowTip(TCustomEditControl& control, int line, int col, THintInfo& hint) override {
        return ShowHelpInsightTip(control, line, col, hint);
    }
    void CancelTip() override { CancelHelpInsightTip(); }
    bool Available() override { return HelpInsightAvailable(); }
    void ShowForControl(TCustomEditControl& control) override { ShowEditorHelpInsightTip(control); }
};

TOTAExtensionSlot EditorHelpInsightSlot;

}  // namespace

void InitHelpInsight() {
    EditorHelpInsightSlot.Add(New<TEditorHelpInsight>());
}

void DoneHelpInsight() {
    // The extension goes first, so that no new request comes through it while the pending ones are
    // dropped.
    EditorHelpInsightSlot.Remove();
    CancelHelpInsightTip();
    WaitingCommand.reset();
    // Deleting null does nothing, so this holds even if no page was ever shown.
    delete SharedHelpInsightWindow.data();
}

}  // namespace tavrin
