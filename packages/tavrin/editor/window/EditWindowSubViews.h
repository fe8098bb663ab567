#pragma once

#include <QPointer>
#include <optional>
#include <vector>

#include "plugin-api/EditorSubViews.h"

class QStackedWidget;
class QWidget;

namespace tavrin {

/// The sub-views registered with the IDE, as one edit window has them: in the order of their tabs, by priority and
/// then caption, each with the frame that it made in the window's editor panel, if it made one.
class TEditWindowSubViews {
public:
    struct TView {
        Ref<INTACustomEditorSubView> SubView;
        QPointer<QWidget> Frame;
    };

    /// Where the frames go.
    void Place(QStackedWidget& editorPanel) { FEditorPanel = &editorPanel; }
    /// Has it make its frame.
    void Add(const Ref<INTACustomEditorSubView>& subView);
    /// Takes it off the list; its frame, if any, is the caller's to delete.
    std::optional<TView> Remove(const Ref<INTACustomEditorSubView>& subView);
    /// Their frames go with them.
    void Clear();

    const std::vector<TView>& All() const { return FViews; }
    int Count() const { return static_cast<int>(FViews.size()); }
    /// Nothing for a frame that is no sub-view's.
    Ref<INTACustomEditorSubView> FrameToEditorView(const QWidget* frame) const;
    /// Whether each of them that handles the module can show in two windows.
    bool CanClone(const Ref<IInterface>& module) const;

private:
    QStackedWidget* FEditorPanel = nullptr;
    std::vector<TView> FViews;
};

}  // namespace tavrin
