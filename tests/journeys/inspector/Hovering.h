#pragma once

#include <QApplication>
#include <QCursor>
#include <QTest>
#include <algorithm>

#include "base/Errors.h"
#include "base/Files.h"
#include "base/Format.h"
#include "controls/VirtualTree.h"
#include "tavrin/editor/control/EditorControl.h"
#include "tests/journeys/pascal/PascalProjects.h"
#include "ui/Hints.h"

/// A user who rests the mouse on names in the editor of a stopped program and reads the values that show beside them.
struct Hovering : PascalProjects {
    /// A program with classes, interfaces, objects and every kind of value, to be stopped in a method.
    static std::string BooksProgram() { return ReadFile(LINTERA_SOURCE_DIR "/tests/debug-kernel/books.pas"); }

    /// The line (from 1) and column (from 1) where a text first stands in the program.
    static std::pair<int, int> PlaceOf(std::string_view program, std::string_view text) {
        const size_t at = program.find(text);
        if (at == std::string_view::npos)
            throw Exception(Format("The program holds no %s", text));
        const auto before = program.substr(0, at);
        const size_t lineStart = before.rfind('\n') + 1;
        return {static_cast<int>(std::ranges::count(before, '\n')) + 1, static_cast<int>(at - lineStart) + 1};
    }

    /// The trees of the value windows that show, the first one first.
    static std::vector<TVirtualTree*> ValueWindows() {
        std::vector<TVirtualTree*> trees;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->objectName() == "ExpandableEvalView" && window->isVisible())
                trees.push_back(window->findChild<TVirtualTree*>("TooltipTree"));
        std::ranges::sort(trees, {}, [](TVirtualTree* tree) { return tree->mapToGlobal(QPoint()).x(); });
        return trees;
    }

    static TStrings Rows(TVirtualTree& tree) {
        TStrings texts;
        for (int index = 0; index < tree.RootNodeCount(); ++index) {
            TVirtualNode* row = tree.Child(nullptr, index);
            texts.push_back(tree.OnGetText(*row, 0) + " = " + tree.OnGetText(*row, 1));
        }
        return texts;
    }

    /// The point of the editor that the name stands at, where it stands in the place (a text of the program).
    static QPoint PointOf(tavrin::TEditControl& editor, std::string_view program, std::string_view place,
                          std::string_view name) {
        const auto [line, column] = PlaceOf(program, place);
        const int at = column + static_cast<int>(place.find(name));
        return {editor.Geometry().XFromCol(at + 1), editor.Geometry().LineRect(line).center().y()};
    }

    /// The row of the value window that shows, "Name = value", once the hint is cancelled and the window has gone.
    /// The way the value was asked for (`how`) names the fault where the window shows more rows or none.
    static std::string TakeTheOneRow(std::string_view how, std::string_view name) {
        const TStrings rows = Rows(*ValueWindows().front());
        tessel::CancelHint();
        for (TVirtualTree* tree : ValueWindows())
            tree->window()->close();
        WaitFor([] { return ValueWindows().empty(); });
        if (rows.size() != 1)
            throw Exception(Format("%s %s shows %d rows", how, name, rows.size()));
        return rows.front();
    }

    /// Rests the mouse on the name where it stands in the place (a text of the program), and answers the row that shows
    /// for it, "Name = value". The mouse then moves on and the value goes.
    static std::string HoverOver(tavrin::TEditControl& editor, std::string_view program, std::string_view place,
                                 std::string_view name) {
        const QPoint point = PointOf(editor, program, place, name);
        QCursor::setPos(editor.viewport()->mapToGlobal(point));
        tessel::ActivateHint(editor.viewport(), point);
        // The value may take a moment, while the hint says it is evaluating; a hint that went meanwhile (the mouse
        // left the window the last value showed in) is asked for again, as a user rests the mouse once more.
        WaitFor([&] {
            if (ValueWindows().size() == 1)
                return true;
            if (!tessel::CurrentHintWindow())
                tessel::ActivateHint(editor.viewport(), point);
            return false;
        });
        return TakeTheOneRow("Hovering over", name);
    }
    /// As HoverOver, by moving the mouse onto the name and resting it there, as a user does who has not clicked in
    /// the editor since the IDE came to the front.
    static std::string RestOn(tavrin::TEditControl& editor, std::string_view program, std::string_view place,
                              std::string_view name) {
        const QPoint point = PointOf(editor, program, place, name);
        QTest::mouseMove(editor.viewport(), point - QPoint(editor.Geometry().CharWidth(), 0));
        QTest::mouseMove(editor.viewport(), point);
        WaitFor([&] { return ValueWindows().size() == 1; });
        return TakeTheOneRow("Resting on", name);
    }
};
