#pragma once

#include <QTest>

#include "base/Format.h"
#include "tavrin/editor-core/options/EditorOptions.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tavrin/editor/window/EditWindow.h"
#include "tavrin/editor/window/EditWindowList.h"
#include "tavrin/editor/window/EditorStatusBar.h"
#include "tavrin/editor/window/FileTabs.h"
#include "tests/journeys/Journey.h"
#include "ui/Menus.h"
#include "ui/QtText.h"

using namespace tavrin;

/// What a word looks like in the colours of the editor that shows it.
struct TLook {
    int Line;
    std::string_view Word;
    TAttributeIndex Attribute;
};

/// A user with three small files in the home folder.
class EditorWindow : public Journey {
protected:
    static TEditWindow& Top() { return GetTopEditWindow(); }
    static TTabSet& Strip(TEditWindow& window = Top()) { return *FindComponent<TTabSet>(&window, "TabControl"); }
    static TEditControl& Editor(TEditWindow& window = Top()) { return *FindComponent<TEditControl>(&window, "Editor"); }
    /// The place of the editor's History tab, -1 while it has none.
    static int HistoryTab() {
        TTabSet& views = *Top().StatusBar().ViewBar;
        for (int index = 0; index < views.Count(); ++index)
            if (views.Caption(index) == "History")
                return index;
        return -1;
    }
    /// Shows the editor's History tab as a click on it does.
    static void ShowHistory() { ClickTab(HistoryTab(), Qt::LeftButton, *Top().StatusBar().ViewBar); }
    /// Waits until the versions chosen on the History tab are read from the disk and shown: in the Contents pane and
    /// compared.
    static void VersionsShown();

    /// The captions of a strip, with the selected one in brackets: "a [b] c".
    static std::string Tabs(const TTabSet& strip = Strip()) {
        TStrings captions;
        for (int index = 0; index < strip.Count(); ++index)
            captions.push_back(index == strip.TabIndex() ? "[" + strip.Caption(index) + "]" : strip.Caption(index));
        return Join(captions, " ");
    }

    static void ClickTab(int index, Qt::MouseButton button = Qt::LeftButton, TTabSet& strip = Strip()) {
        Settle();
        QTest::mouseClick(&strip, button, {}, strip.tabRect(index).center() - QPoint(10, 0));
        Settle();
    }

    /// Drags a tab along its strip with the mouse, as far as the middle of another.
    static void DragTab(int from, int to, TTabSet& strip = Strip()) {
        Settle();
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, strip.mapToGlobal(at), Qt::LeftButton, buttons, {});
            QApplication::sendEvent(&strip, &event);
        };
        const QPoint start = strip.tabRect(from).center(), end = strip.tabRect(to).center();
        send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int step = 1; step <= 10; ++step)
            send(QEvent::MouseMove, start + (end - start) * step / 10, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, end, Qt::NoButton);
        Settle();
    }

    /// Opens one of the top window's menus anew, and runs its item of that name.
    static void Choose(std::string_view menuName, std::string_view item) {
        TMenu& menu = *FindComponent<TMenu>(&Top(), menuName);
        menu.Update();
        menu.hide();
        QAction* action = FindMenuItem(&menu, item);
        if (!action)
            throw Exception(Format("%s has no item %s", menuName, item));
        action->trigger();
        Settle();
    }

    /// Whether some of the word's pixels have the colour of that attribute, which other words do not have.
    static bool Shows(const TLook& look) {
        TEditControl& editor = Editor();
        const std::string text = editor.Lines().Get(look.Line - 1);
        const size_t at = text.find(look.Word);
        if (at == std::string::npos)
            throw Exception(Format("Line %d has no %s", look.Line, look.Word));
        const int column = static_cast<int>(at) + 1;
        const QRect word =
            editor.Geometry().RangeRect({column, look.Line}, {column + static_cast<int>(look.Word.size()), look.Line});
        const QImage picture = editor.grab().toImage();
        const QColor wanted = ToQColor(editor.ViewOptions().SyntaxAttributes()[look.Attribute].Foreground());
        for (int y = word.top(); y <= word.bottom(); ++y)
            for (int x = word.left(); x <= word.right(); ++x)
                if (picture.pixelColor(x, y) == wanted)
                    return true;
        return false;
    }

    const std::string A = Write("a.txt", "alpha\nsecond\n"), B = Write("b.txt", "beta\n"),
                      C = Write("c.txt", "gamma\n");
};
