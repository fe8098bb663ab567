/*
 * Reads the rows of a virtual tree as text, finds a row by its text and drops data on it, so that
 * a test can state what the tree shows and act on it through events.
 */
#pragma once

#include <QCoreApplication>
#include <QDropEvent>

#include "base/Threads.h"
#include "tavrin/project-manager/window/ProjectTree.h"
#include "ui/DragAndDrop.h"

/// The rows below one, as "open(a [selected]) closed+".
inline std::string RowsOf(TVirtualTree& tree, const TVirtualNode* parent) {
    TStrings rows;
    for (TVirtualNode* row = tree.Child(parent, 0); row; row = row->NextSibling()) {
        std::string text = tree.OnGetText(*row, 0);
        if (tree.IsSelected(row))
            text = "[" + text + "]";
        // A closed row with children ends in "+" and is not descended into, so the text holds only
        // rows whose parents are open.
        if (row->HasChildren())
            text += row->Expanded() ? "(" + RowsOf(tree, row) + ")" : "+";
        rows.push_back(text);
    }
    return Join(rows, " ");
}

/// The first with that text, made if need be.
inline TVirtualNode* FindRow(TVirtualTree& tree, std::string_view text) {
    if (auto* row = tree.Find([&](TVirtualNode& each) { return tree.OnGetText(each, 0) == text; }, TWalk::All))
        return row;
    throw Exception(Concat({"No row shows ", text, " among ", RowsOf(tree, nullptr)}));
}

/// Answers whether the tree took it.
inline bool DropOnRow(TVirtualTree& tree, const QMimeData& data, TVirtualNode* row) {
    // The drop point comes from the row's rectangle and is sent to the viewport, so the row has to
    // be in view first.
    tree.ScrollIntoView(row);
    const QPoint point = tree.CellRect(row).center();
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    QCoreApplication::sendEvent(tree.viewport(), &drop);
    // Work that the drop has posted runs before the answer, so a caller can check the result at
    // once.
    ProcessPostedCalls();
    return drop.isAccepted();
}
