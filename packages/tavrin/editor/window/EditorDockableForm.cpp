#include "tavrin/editor/window/EditorDockableForm.h"

#include "tavrin/editor/window/EditWindowEvents.h"

namespace tavrin {

TEditorDockableForm::TEditorDockableForm(const TEditorDockableFormHost& host, std::string_view name)
    : TDockableForm(host.Form.DeskSection() + "@" + std::string(name), {}, &host.Form),
      ViewEditorCmd(DockActionList->Add({.Name = "ViewEditorCmd",
                                         .Caption = "View &Editor",
                                         .Execute = [activate = host.ActivateForm] { activate(true); },
                                         .Enabled = host.HasPage})) {
    SetComponentName(this, name);
    SetBody(Tight(Column{}));
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    Closed.Add(&host.Form, host.FocusEditor);
    OpenChanged.Add(&host.Form, [this, &window = host.Window] {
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
