#include "tavrin/editor/window/EditorDockableForm.h"

#include "tavrin/editor/window/EditWindow.h"

namespace tavrin {

TEditorDockableForm::TEditorDockableForm(TEditWindow& window, std::string_view name)
    : TDockableForm(window.DeskSection() + "@" + std::string(name), {}, &window),
      ViewEditorCmd(DockActionList->Add({.Name = "ViewEditorCmd",
                                         .Caption = "View &Editor",
                                         .Execute = [&window] { window.ActivateForm(true); },
                                         .Enabled = [&window] { return window.GetCurrentEditView() != nullptr; }})) {
    SetComponentName(this, name);
    SetBody(Tight(Column{}));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    Closed.Add(&window, &TEditWindow::FocusCurrentEditor);
    OpenChanged.Add(&window, [this, &window] {
        if (!IsOpen())
            EditWindowEvents.DockFormVisibleChanged.Send(window, *this);
    });
}

void TEditorDockableForm::ShowFrame(std::string_view caption, QWidget* frame) {
    if (frame && frame->parentWidget() != this)
        return;
    SetCaption(frame ? caption : "");
    if (frame && layout()->indexOf(frame) < 0)
        layout()->addWidget(frame);
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            child->setVisible(child == frame);
    if (frame)
        frame->setEnabled(true);
}

}  // namespace tavrin
