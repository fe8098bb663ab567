#include "tavrin/editor/window/EditWindowSubViews.h"

#include <QStackedWidget>
#include <algorithm>

namespace tavrin {

void TEditWindowSubViews::Add(const Ref<INTACustomEditorSubView>& subView) {
    const TView view{subView, subView->CreateFrame()};
    if (view.Frame) {
        FEditorPanel->addWidget(view.Frame);
        subView->FrameCreated(view.Frame);
    }
    const auto order = [](const TView& each) {
        return std::pair(each.SubView->GetPriority(), each.SubView->GetCaption());
    };
    FViews.insert(std::ranges::upper_bound(FViews, order(view), {}, order), view);
}

std::optional<TEditWindowSubViews::TView> TEditWindowSubViews::Remove(const Ref<INTACustomEditorSubView>& subView) {
    const auto found = std::ranges::find(FViews, subView, &TView::SubView);
    if (found == FViews.end())
        return {};
    const TView removed = *found;
    FViews.erase(found);
    return removed;
}

void TEditWindowSubViews::Clear() {
    for (const TView& view : std::exchange(FViews, {}))
        delete view.Frame;
}

Ref<INTACustomEditorSubView> TEditWindowSubViews::FrameToEditorView(const QWidget* frame) const {
    for (const TView& view : FViews)
        if (frame && view.Frame == frame)
            return view.SubView;
    return {};
}

bool TEditWindowSubViews::CanClone(const Ref<IInterface>& module) const {
    return std::ranges::all_of(
        FViews, [&](const TView& view) { return !view.SubView->Handles(module) || view.SubView->GetCanCloneView(); });
}

}  // namespace tavrin
