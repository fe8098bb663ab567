#include "tavrin/insight/errors/ErrorInsite.h"

#include <QPainter>

#include <algorithm>
#include <limits>
#include <mutex>

#include "base/Format.h"
#include "base/Scope.h"
#include "plugin-api/NotifierSlot.h"
#include "plugin-api/Services.h"
#include "tavrin/editor-core/buffer/EditorBuffer.h"
#include "tavrin/editor-core/kernel/EdKrnl.h"
#include "tavrin/editor-core/views/BufferPages.h"
#include "tavrin/editor-core/views/EditView.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/services/IDEServices.h"
#include "ui/Hints.h"
#include "ui/Images.h"

namespace tavrin {
namespace {

constexpr std::string_view ErrorsNodeType = "Errors.NodeType";
constexpr std::string_view sErrorsFolder = "Errors";
constexpr std::string_view sErrorCaption = "%s at line %d (%d:%d)";

/// The structure view's images of errors and their folder; -1 until the manager has registered.
struct TErrorImages {
    int Error = -1, FolderClosed = -1, FolderOpen = -1;
};
TErrorImages Images;

/// The parts of a node that the two error nodes share.
class TErrorNodeBase : public virtual IOTAStructureNode {
public:
    explicit TErrorNodeBase(const Ref<IOTAStructureNode>& parent) : FParent(parent) {}

    bool GetFocused() override { return FFocused; }
    void SetFocused(bool focused) override { FFocused = focused; }
    bool GetSelected() override { return FSelected; }
    void SetSelected(bool selected) override { FSelected = selected; }
    Ref<IOTAStructureNode> GetParent() override { return FParent.Lock(); }
    int GetStateIndex() override { return -1; }
    intptr_t GetData() override { return FData; }
    void SetData(intptr_t data) override { FData = data; }

private:
    /// Weak: the parent holds its children.
    TWeak<IOTAStructureNode> FParent;
    bool FFocused = false, FSelected = false;
    intptr_t FData = 0;
};

/// One error; activating it puts the caret there, if its file is still open.
class TErrorStructureNode : public TErrorNodeBase, public IOTANavigableStructureNode, public IOTAEditableStructureNode {
public:
    TErrorStructureNode(const Ref<IOTAStructureNode>& parent, const TOTAError& error, TWeak<TEditBuffer> buffer)
        : TErrorNodeBase(parent),
          FError(error),
          FBuffer(std::move(buffer)),
          FCaption(Format(sErrorCaption, error.Text, error.Start.Line, error.Start.Line, error.Start.CharIndex)) {}

    int AddChildNode(const Ref<IOTAStructureNode>&, int) override { return -1; }
    std::string GetCaption() override { return FCaption; }
    int GetChildCount() override { return 0; }
    Ref<IOTAStructureNode> GetChild(int) override { return nullptr; }
    bool GetExpanded() override { return false; }
    void SetExpanded(bool) override {}
    std::string GetHint() override { return FCaption; }
    int GetImageIndex() override { return Images.Error; }
    std::string GetName() override { return {}; }
    void RemoveChildNode(int) override {}

    bool GetCanEdit() override { return false; }
    std::string GetEditCaption() override { return {}; }
    void SetValue(std::string_view) override {}

    /// The error's column is a byte index of its line, as for its caption and its underline.
    bool Navigate(unsigned /*keyState*/) override {
        TEditBuffer* buffer = FBuffer.Get();
        if (!buffer)
            return false;
        const TCharPos at{FError.Start.CharIndex, FError.Start.Line};
        ShowText(*buffer, -1, static_cast<int>(ConvertCharPosToPos(buffer->GetEkView(), at)));
        return true;
    }

private:
    TOTAError FError;
    /// The buffer may close while the structure view still shows the node.
    TWeak<TEditBuffer> FBuffer;
    std::string FCaption;
};

/// Both the invisible root that the structure context holds and the "Errors" folder below it.
class TRootErrorStructureNode : public TErrorNodeBase, public IOTAEditableStructureNode {
public:
    using TErrorNodeBase::TErrorNodeBase;

    int AddChildNode(const Ref<IOTAStructureNode>& node, int index) override {
        if (index < 0 || index >= static_cast<int>(FList.size())) {
            FList.push_back(node);
            return index < 0 ? static_cast<int>(FList.size()) - 1 : index;
        }
        FList.insert(FList.begin() + index, node);
        return index;
    }
    std::string GetCaption() override { return std::string(sErrorsFolder); }
    int GetChildCount() override { return static_cast<int>(FList.size()); }
    Ref<IOTAStructureNode> GetChild(int index) override {
        return index >= 0 && index < GetChildCount() ? FList[index] : nullptr;
    }
    bool GetExpanded() override { return FExpanded; }
    void SetExpanded(bool expanded) override { FExpanded = expanded; }
    std::string GetHint() override { return {}; }
    int GetImageIndex() override { return FExpanded ? Images.FolderOpen : Images.FolderClosed; }
    std::string GetName() override { return std::string(ErrorsNodeType); }
    void RemoveChildNode(int index) override {
        if (index >= 0 && index < GetChildCount())
            FList.erase(FList.begin() + index);
    }

    bool GetCanEdit() override { return false; }
    std::string GetEditCaption() override { return {}; }
    void SetValue(std::string_view) override {}

protected:
    std::vector<Ref<IOTAStructureNode>>& List() { return FList; }

private:
    bool FExpanded = false;
    std::vector<Ref<IOTAStructureNode>> FList;
};

/// The "Errors" folder, whose rows are made as the view first asks for each: a unit with errors on each of a hundred
/// thousand lines makes no row that nobody looks at as its parse ends. Once a child is added or removed, every row is
/// made and the list is as any other folder's.
class TErrorFolderNode : public TRootErrorStructureNode {
public:
    TErrorFolderNode(const Ref<IOTAStructureNode>& parent, std::shared_ptr<const TOTAErrors> errors,
                     TEditBuffer& buffer)
        : TRootErrorStructureNode(parent), FErrors(std::move(errors)), FBuffer(&buffer) {
        List().resize(FErrors->size());
    }

    int AddChildNode(const Ref<IOTAStructureNode>& node, int index) override {
        MakeAll();
        return TRootErrorStructureNode::AddChildNode(node, index);
    }
    Ref<IOTAStructureNode> GetChild(int index) override {
        if (index < 0 || index >= GetChildCount())
            return nullptr;
        Ref<IOTAStructureNode>& child = List()[index];
        if (!child && FErrors)
            child = New<TErrorStructureNode>(Ref<IOTAStructureNode>(this), (*FErrors)[index], FBuffer);
        return child;
    }
    void RemoveChildNode(int index) override {
        MakeAll();
        TRootErrorStructureNode::RemoveChildNode(index);
    }

private:
    void MakeAll() {
        if (!FErrors)
            return;
        for (int index = 0; index < GetChildCount(); ++index)
            GetChild(index);
        FErrors = nullptr;
    }

    /// Until a child is added or removed, the errors that the rows stand for, by their places.
    std::shared_ptr<const TOTAErrors> FErrors;
    TWeak<TEditBuffer> FBuffer;
};

class TErrorManager : public IErrorManager, public IOTAStructureNotifier {
public:
    void SetErrorContext(const Ref<IOTAStructureNode>& errorContext) override {
        FErrors = errorContext;
        if (const auto view = Service<IOTAStructureView>())
            ApplyErrorContext(view->GetStructureContext());
    }

    void EnsureNotifier() override {
        const auto view = Service<IOTAStructureView>();
        // A structure view made again after the last one went hears the manager anew, with images of its own.
        if (!view || (FNotifier.Added() && FView.Get() == view.Get()))
            return;
        FNotifier.Add(view, Ref<IOTAStructureNotifier>(this));
        FView = view.Get();
        Images.Error = view->AddIconImage(ThemeIcon("dialog-error"), false);
        Images.FolderClosed = view->AddIconImage(ThemeIcon("folder"), false);
        Images.FolderOpen = view->AddIconImage(ThemeIcon("folder-open"), false);
    }
    /// The view holds the manager through its notifier: the unit's end takes it back.
    void Withdraw() {
        FNotifier.Remove();
        FView = nullptr;
    }

    void RefreshStructure() override {
        // In a turn of its own, after the marks: the rows of a folder of many errors are many rows to make.
        const auto refresh = [] {
            if (const auto view = Service<IOTAStructureView>())
                view->StructureChanged(true);
        };
        if (IsMainThread())
            return refresh();
        std::scoped_lock lock(FSynchronizer);
        Synchronize(refresh);
    }

    Ref<IOTAStructureNode> GetErrors() override { return FErrors; }

    void StructureChanged(const Ref<IOTAStructureContext>& context) override { FContext = context; }

private:
    void ApplyErrorContext(const Ref<IOTAStructureContext>& newContext) {
        if (!IsMainThread()) {
            std::scoped_lock lock(FSynchronizer);
            Synchronize([&] { ApplyErrorContext(newContext); });
            return;
        }
        if (FUpdating)
            return;
        FUpdating = true;
        TFinally done([this] { FUpdating = false; });
        if (FContext)
            for (int index = 0; index < FContext->GetRootNodeCount(); ++index)
                if (const auto node = FContext->GetRootNode(index); node && SameText(node->GetName(), ErrorsNodeType)) {
                    FContext->DeleteRootNode(node);
                    break;
                }
        FContext = newContext;
        if (FContext && FErrors)
            FContext->AddRootNode(FErrors, 0);
    }

    Ref<IOTAStructureNode> FErrors;
    Ref<IOTAStructureContext> FContext;
    TNotifierSlot<IOTAStructureView> FNotifier;
    TWeak<IOTAStructureView> FView;
    bool FUpdating = false;
    /// One hand-over to the main thread at a time.
    std::mutex FSynchronizer;
};

Ref<TErrorManager> Manager;
TOTAExtensionSlot ManagerSlot;

/// Made and offered at the first call.
IErrorManager& ErrorManager() {
    if (!Manager) {
        Manager = New<TErrorManager>();
        ManagerSlot.Add(Ref<IErrorManager>(Manager));
    }
    Manager->EnsureNotifier();
    return *Manager;
}

/// The newest error mark of the buffer first, the chain head last.
std::vector<TErrorMark*> ErrorChain(TEditorLineMarks& marks) {
    TErrorMark* head = nullptr;
    for (const auto& mark : marks.MarksOf(1))
        if (auto* error = dynamic_cast<TErrorMark*>(mark.get()))
            head = error;
    std::vector<TErrorMark*> chain;
    for (TErrorMark* mark = head; mark; mark = mark->Next())
        chain.push_back(mark);
    return chain;
}

}  // namespace

TErrorMark::TErrorMark(int line, std::string text, int startCol, int endCol, TErrorMark* next)
    : FText(std::move(text)), FLine(line), FStartCol(startCol), FEndCol(std::max(endCol, startCol + 1)), FNext(next) {}

std::optional<std::pair<int, int>> TErrorMark::Extent(const TMarkedLine& line) const {
    const auto* control = dynamic_cast<const TCustomEditControl*>(line.View.Editor.Get());
    if (!control || IsChainHead())
        return std::nullopt;
    // Through the line's ruler, which expands tabs as painting does.
    const TLineRuler ruler = line.View.EkView.Editor->Ruler(FLine);
    return std::pair(control->Geometry().XFromCol(ruler.AtIndex(FStartCol).Cell),
                     control->Geometry().XFromCol(ruler.AtIndex(FEndCol).Cell));
}

void TErrorMark::DrawMark(const TMarkedLine& line, QPainter& painter) {
    const auto extent = Extent(line);
    const auto* control = dynamic_cast<const TCustomEditControl*>(line.View.Editor.Get());
    if (!extent || extent->second < extent->first)
        return;
    // A zigzag two pixels high with a period of four, just above the bottom of the row, that stays out of the gutter.
    const int bottom = line.Rect.top() + line.Rect.height();
    painter.setPen(QColor(255, 0, 0));
    for (int x = extent->first; x <= extent->second; ++x) {
        if (x <= control->Geometry().LeftGutter())
            continue;
        const int phase = (x - extent->first) % 4;
        painter.drawPoint(x, bottom - 4 + (phase <= 2 ? phase : 4 - phase));
    }
}

bool TErrorMark::HasHintInfo(const TMarkedLine& line, int /*column*/, THintInfo& hint) {
    const auto extent = Extent(line);
    const int x = hint.CursorPos.x();
    if (!extent || x < extent->first || x > extent->second)
        return false;
    const auto* control = dynamic_cast<const TCustomEditControl*>(line.View.Editor.Get());
    const int bottom = line.Rect.top() + line.Rect.height();
    hint.HintStr = FText;
    hint.CursorRect = QRect(QPoint(extent->first, line.Rect.top()), QPoint(extent->second, bottom - 1));
    hint.HintMaxWidth = control->width() - extent->first;
    hint.HintPos = control->mapToGlobal(QPoint(extent->first, bottom));
    return true;
}

TReadyErrorMarks MakeErrorMarks(TOTAErrors errors) {
    TReadyErrorMarks ready{std::make_shared<const TOTAErrors>(std::move(errors)), {}};
    if (ready.Errors->empty())
        return ready;
    ready.Marks.reserve(ready.Errors->size() + 1);
    TErrorMark* last = nullptr;
    for (const TOTAError& error : *ready.Errors) {
        const int line = error.Start.Line;
        last = ready.Marks
                   .emplace_back(std::make_unique<TErrorMark>(line, error.Text, error.Start.CharIndex,
                                                              error.Stop.CharIndex, last))
                   .get();
    }
    ready.Marks.push_back(std::make_unique<TErrorMark>(1, std::string(), -1, -1, last));
    return ready;
}

bool UpdateErrorMarks(const TOTAErrors& errors, TEditBuffer& buffer, bool updateStructure) {
    return ApplyErrorMarks(MakeErrorMarks(errors), buffer, updateStructure);
}

bool ApplyErrorMarks(TReadyErrorMarks ready, TEditBuffer& buffer, bool updateStructure) {
    const TOTAErrors& errors = *ready.Errors;
    bool changed = false, wasExpanded = true, hadFolder = false;
    if (updateStructure) {
        IErrorManager& manager = ErrorManager();
        if (const auto root = manager.GetErrors(); root && root->GetChildCount() > 0)
            wasExpanded = root->GetChild(0)->GetExpanded();
        hadFolder = manager.GetErrors() != nullptr;
        manager.SetErrorContext(nullptr);
    }

    TEditorLineMarks& marks = buffer.LineMarks();
    TEkView& view = buffer.GetEkView();
    // The rows of the lines whose marks come or go are repainted at the end: each line's of a few, else those of the
    // lines from the first to the last at once, as a line at a time cost more than the marks themselves for a unit
    // with errors on every line.
    constexpr size_t fewLines = 256;
    std::vector<int> lines;
    int first = std::numeric_limits<int>::max(), last = 0;
    const auto touched = [&](int line) {
        if (lines.size() <= fewLines)
            lines.push_back(line);
        first = std::min(first, line);
        last = std::max(last, line);
        changed = true;
    };
    for (TErrorMark* mark : ErrorChain(marks)) {
        const int line = mark->Line();
        marks.RemoveLineMark(line, mark);
        touched(line);
    }

    Ref<IOTAStructureNode> root, folder;
    if (!errors.empty() && updateStructure) {
        root = New<TRootErrorStructureNode>(nullptr);
        folder = New<TErrorFolderNode>(root, ready.Errors, buffer);
        root->AddChildNode(folder, -1);
        folder->SetExpanded(wasExpanded);
    }
    marks.ReserveLines(ready.Marks.size());
    for (std::unique_ptr<TErrorMark>& mark : ready.Marks) {
        const int line = mark->Line();
        marks.AddLineMark(line, std::move(mark));
        touched(line);
    }
    if (lines.size() <= fewLines)
        for (const int line : lines)
            MarkLineDirty(view, line);
    else
        MarkLineRangeDirty(view, first, last);
    if (root)
        ErrorManager().SetErrorContext(root);
    // Every parse comes here: one that finds no errors where there were none leaves the structure view as it is,
    // rather than rebuilding its rows from under the user.
    if (updateStructure && (hadFolder || root))
        ErrorManager().RefreshStructure();
    return changed;
}

void DoneErrorInsite() {
    ManagerSlot.Remove();
    if (Manager)
        Manager->Withdraw();
    Manager = nullptr;
    Images = {};
}

}  // namespace tavrin
