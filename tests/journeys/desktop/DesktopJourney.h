/*
 * Sets up the ground for the desktop tests: two dockable list windows, and helpers that move them
 * and save layouts through the same captions, menus and dialogs a user has. The windows are
 * registered in the constructor, before a test starts a session, and are made by their factories.
 * Dragging finds the caption of a window first, so the window must be the one its caption shows.
 */
#pragma once

#include <QApplication>
#include <QMouseEvent>

#include "plugin-api/DeskUtil.h"
#include "plugin-api/DockForm.h"
#include "tavrin/services/AppStrs.h"
#include "tavrin/services/IDEIntf.h"
#include "tavrin/services/ui/WorkForm.h"
#include "tests/journeys/Journey.h"
#include "ui/docking/DockChrome.h"

/// An IDE with two tool windows of a plug-in, "Notes" and "Tasks".
class DesktopJourney : public Journey {
protected:
    DesktopJourney() {
        for (std::string name : {"Notes", "Tasks"})
            RegisterDesktopFormClass(name, name, [name] {
                // The name is captured by copy, because the factory runs after the loop and its
                // variable are gone.
                auto* form = new TDockableForm(name, name, &MainWindow());
                form->SetBody(ListBox(name + "List", {"One", "Two"}));
                return form;
            });
    }

    static TDesktopForm& Tool(std::string_view name) { return *GetDesktopForm(name); }
    static TDockSite* PanelAt(TDockEdge edge) { return &tavrin::MainWorkForm->Panel(edge); }

    // The caption is a sibling of the form, so the form needs a parent. A window behind another
    // tab is not its caption's current one, and this throws.
    static QWidget& CaptionOf(TDockClient& form) {
        for (QObject* sibling : form.parent()->children())
            if (auto* caption = dynamic_cast<TDockCaption*>(sibling); caption && caption->isVisible())
                if (caption->Current() == &form)
                    return *caption;
        throw Exception("No caption shows for " + form.Caption());
    }

    /// By its caption, to a point of a widget.
    static void Drag(TDockClient& form, QWidget& target, QPoint point) {
        QWidget& handle = CaptionOf(form);
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons down) {
            // The local point is worked out anew for each event, as the caption may have moved
            // since the last one.
            QMouseEvent event(type, handle.mapFromGlobal(at), at, Qt::LeftButton, down, {});
            QApplication::sendEvent(&handle, &event);
        };
        const QPoint to = target.mapToGlobal(point);
        send(QEvent::MouseButtonPress, handle.mapToGlobal(QPoint(12, 8)), Qt::LeftButton);
        send(QEvent::MouseMove, to, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, to, {});
        Settle();
    }

    void SaveLayoutAs(std::string name) {
        ExpectDialog("Save Desktop", [=](QWidget&) {
            Fill("cbDesktopName", name);
            Screenshot("desktop-save");
            Click("OKButton");
        });
        Menu("ViewSaveDesktopItem");
    }

    static std::string PickedLayout() { return Text(&Get("cbDesktop")); }
};
