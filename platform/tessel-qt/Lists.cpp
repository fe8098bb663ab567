#include <algorithm>

#include <QAbstractSlider>
#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QToolBar>
#include <QTreeWidget>

#include "tessel-qt/Registry.h"
#include "tessel-qt/Widgets.h"

using namespace tesselqt;

namespace {

/// The lines of a widget that shows a list of texts, behind one interface.
struct TList {
    QWidget* Widget;

    int Count() const {
        if (auto* list = dynamic_cast<QListWidget*>(Widget))
            return list->count();
        if (auto* combo = dynamic_cast<QComboBox*>(Widget))
            return combo->count();
        if (auto* memo = dynamic_cast<QPlainTextEdit*>(Widget))
            return memo->document()->isEmpty() ? 0 : memo->document()->blockCount();
        if (auto* tree = dynamic_cast<QTreeWidget*>(Widget))
            return tree->topLevelItemCount();
        if (auto* tabs = dynamic_cast<QTabWidget*>(Widget))
            return tabs->count();
        Fail(TQ_BAD_ARGUMENT, "The widget has no items");
    }

    void CheckIndex(int index, bool end = false) const {
        if (index < 0 || index > Count() - (end ? 0 : 1))
            Fail(TQ_BAD_ARGUMENT, "List index out of bounds (" + std::to_string(index) + ")");
    }

    QString Get(int index) const {
        CheckIndex(index);
        if (auto* list = dynamic_cast<QListWidget*>(Widget))
            return list->item(index)->text();
        if (auto* combo = dynamic_cast<QComboBox*>(Widget))
            return combo->itemText(index);
        if (auto* memo = dynamic_cast<QPlainTextEdit*>(Widget))
            return memo->document()->findBlockByNumber(index).text();
        if (auto* tree = dynamic_cast<QTreeWidget*>(Widget))
            return tree->topLevelItem(index)->text(0);
        return dynamic_cast<QTabWidget*>(Widget)->tabText(index);
    }

    void Insert(int index, const QString& text) {
        CheckIndex(index, true);
        if (auto* list = dynamic_cast<QListWidget*>(Widget))
            return list->insertItem(index, text);
        if (auto* combo = dynamic_cast<QComboBox*>(Widget)) {
            // Filling a combo box does not change what its edit shows.
            const QSignalBlocker quiet(combo);
            const QString shown = combo->currentText();
            combo->insertItem(index, text);
            if (combo->isEditable())
                combo->setEditText(shown);
            return;
        }
        if (auto* memo = dynamic_cast<QPlainTextEdit*>(Widget))
            return InsertLine(memo, index, text);
        if (auto* tree = dynamic_cast<QTreeWidget*>(Widget))
            return tree->insertTopLevelItem(index, new QTreeWidgetItem(QStringList{text}));
        Fail(TQ_BAD_ARGUMENT, "A page is added as a tab sheet");
    }

    void Set(int index, const QString& text) {
        CheckIndex(index);
        if (auto* list = dynamic_cast<QListWidget*>(Widget))
            return list->item(index)->setText(text);
        if (auto* combo = dynamic_cast<QComboBox*>(Widget))
            return combo->setItemText(index, text);
        if (auto* memo = dynamic_cast<QPlainTextEdit*>(Widget)) {
            QTextCursor cursor(memo->document()->findBlockByNumber(index));
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            cursor.insertText(text);
            return;
        }
        if (auto* tree = dynamic_cast<QTreeWidget*>(Widget))
            return tree->topLevelItem(index)->setText(0, text);
        dynamic_cast<QTabWidget*>(Widget)->setTabText(index, text);
    }

    void Delete(int index) {
        CheckIndex(index);
        if (auto* list = dynamic_cast<QListWidget*>(Widget))
            return delete list->takeItem(index);
        if (auto* combo = dynamic_cast<QComboBox*>(Widget))
            return combo->removeItem(index);
        if (auto* memo = dynamic_cast<QPlainTextEdit*>(Widget))
            return DeleteLine(memo, index);
        if (auto* tree = dynamic_cast<QTreeWidget*>(Widget))
            return delete tree->takeTopLevelItem(index);
        Fail(TQ_BAD_ARGUMENT, "A page is removed with its tab sheet");
    }

    void Clear() {
        if (auto* list = dynamic_cast<QListWidget*>(Widget))
            return list->clear();
        if (auto* combo = dynamic_cast<QComboBox*>(Widget)) {
            const QString shown = combo->currentText();
            combo->clear();
            if (combo->isEditable())
                combo->setEditText(shown);
            return;
        }
        if (auto* memo = dynamic_cast<QPlainTextEdit*>(Widget))
            return memo->clear();
        if (auto* tree = dynamic_cast<QTreeWidget*>(Widget))
            return tree->clear();
        Fail(TQ_BAD_ARGUMENT, "The widget's items cannot be cleared");
    }

    static void InsertLine(QPlainTextEdit* memo, int index, const QString& text) {
        auto* document = memo->document();
        if (document->isEmpty()) {
            memo->setPlainText(text);
            return;
        }
        QTextCursor cursor(document);
        if (index >= document->blockCount()) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertText("\n" + text);
        } else {
            cursor.setPosition(document->findBlockByNumber(index).position());
            cursor.insertText(text + "\n");
        }
    }

    static void DeleteLine(QPlainTextEdit* memo, int index) {
        auto* document = memo->document();
        const QTextBlock block = document->findBlockByNumber(index);
        QTextCursor cursor(block);
        if (block.next().isValid()) {
            cursor.setPosition(block.next().position(), QTextCursor::KeepAnchor);
        } else if (block.previous().isValid()) {
            cursor.setPosition(block.previous().position() + block.previous().length() - 1);
            cursor.setPosition(block.position() + block.length() - 1, QTextCursor::KeepAnchor);
        } else {
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        }
        cursor.removeSelectedText();
    }
};

QTableWidget* GetGrid(tq_handle grid) {
    return Get<QTableWidget>(grid);
}

QTreeWidget* GetListView(tq_handle list) {
    auto* widget = GetWidget(list);
    if (KindOf(widget) != TQ_LISTVIEW)
        Fail(TQ_BAD_HANDLE, "The handle names no list view");
    return static_cast<QTreeWidget*>(widget);
}

QTreeWidgetItem* RowOf(QTreeWidget* list, int32_t row, int32_t column) {
    if (row < 0 || row >= list->topLevelItemCount() || column < 0 || column >= list->columnCount())
        Fail(TQ_BAD_ARGUMENT, "List view index out of range (" + std::to_string(row) + ", " + std::to_string(column) +
                                  ")");
    return list->topLevelItem(row);
}

void CheckCell(QTableWidget* grid, int column, int row) {
    if (column < 0 || row < 0 || column >= grid->columnCount() || row >= grid->rowCount())
        Fail(TQ_BAD_ARGUMENT, "Grid index out of range");
}

}  // namespace

extern "C" {

TQ_API int32_t tq_items_count(tq_handle widget, int32_t* count) {
    return Entry([&] {
        CheckOut(count);
        *count = TList{GetWidget(widget)}.Count();
    });
}

TQ_API int32_t tq_items_get(tq_handle widget, int32_t index, tq_text_fn put, void* context) {
    return Entry([&] { Put(put, context, TList{GetWidget(widget)}.Get(index)); });
}

TQ_API int32_t tq_items_insert(tq_handle widget, int32_t index, const char* text, int32_t length) {
    return Entry([&] { TList{GetWidget(widget)}.Insert(index, QtText(text, length)); });
}

TQ_API int32_t tq_items_set(tq_handle widget, int32_t index, const char* text, int32_t length) {
    return Entry([&] { TList{GetWidget(widget)}.Set(index, QtText(text, length)); });
}

TQ_API int32_t tq_items_delete(tq_handle widget, int32_t index) {
    return Entry([&] { TList{GetWidget(widget)}.Delete(index); });
}

TQ_API int32_t tq_items_clear(tq_handle widget) {
    return Entry([&] { TList{GetWidget(widget)}.Clear(); });
}

TQ_API int32_t tq_get_index(tq_handle widget, int32_t* index) {
    return Entry([&] {
        CheckOut(index);
        auto* target = GetWidget(widget);
        if (auto* list = dynamic_cast<QListWidget*>(target))
            *index = list->currentRow();
        else if (auto* combo = dynamic_cast<QComboBox*>(target))
            *index = combo->currentIndex();
        else if (auto* tabs = dynamic_cast<QTabWidget*>(target))
            *index = tabs->currentIndex();
        else if (auto* grid = dynamic_cast<QTableWidget*>(target))
            *index = grid->currentRow();
        else if (auto* tree = dynamic_cast<QTreeWidget*>(target))
            *index = tree->currentItem() ? tree->indexOfTopLevelItem(tree->currentItem()) : -1;
        else
            Fail(TQ_BAD_ARGUMENT, "The widget has no selected item");
    });
}

TQ_API int32_t tq_set_index(tq_handle widget, int32_t index) {
    return Entry([&] {
        auto* target = GetWidget(widget);
        if (dynamic_cast<QTableWidget*>(target) == nullptr && index != -1)
            TList{target}.CheckIndex(index);
        if (auto* list = dynamic_cast<QListWidget*>(target)) {
            list->setCurrentRow(index);
            if (index < 0)
                list->clearSelection();
        } else if (auto* combo = dynamic_cast<QComboBox*>(target)) {
            combo->setCurrentIndex(index);
        } else if (auto* tabs = dynamic_cast<QTabWidget*>(target)) {
            if (index >= 0)
                tabs->setCurrentIndex(index);
        } else if (auto* grid = dynamic_cast<QTableWidget*>(target)) {
            if (index < 0 || index >= grid->rowCount())
                Fail(TQ_BAD_ARGUMENT, "Grid index out of range");
            grid->setCurrentCell(index, std::max(grid->currentColumn(), 0));
        } else if (auto* tree = dynamic_cast<QTreeWidget*>(target)) {
            tree->setCurrentItem(index >= 0 ? tree->topLevelItem(index) : nullptr);
        } else {
            Fail(TQ_BAD_ARGUMENT, "The widget has no selected item");
        }
    });
}

TQ_API int32_t tq_set_range(tq_handle widget, int32_t min, int32_t max, int32_t pageSize) {
    return Entry([&] {
        if (min > max)
            Fail(TQ_BAD_ARGUMENT, "The range's minimum is above its maximum");
        auto* target = GetWidget(widget);
        if (auto* slider = dynamic_cast<QAbstractSlider*>(target)) {
            slider->setRange(min, max);
            if (pageSize > 0)
                slider->setPageStep(pageSize);
        } else if (auto* progress = dynamic_cast<QProgressBar*>(target)) {
            // The bar keeps its position inside the range, as a slider does: Qt's own bar would drop to its empty
            // state, which reads as one below the minimum.
            const int position = std::clamp(progress->value(), min, max);
            progress->setRange(min, max);
            progress->setValue(position);
        } else if (auto* spin = dynamic_cast<QSpinBox*>(target)) {
            spin->setRange(min, max);
            if (pageSize > 0)
                spin->setSingleStep(pageSize);
        } else {
            Fail(TQ_BAD_ARGUMENT, "The widget has no range");
        }
    });
}

TQ_API int32_t tq_set_position(tq_handle widget, int32_t position) {
    return Entry([&] {
        auto* target = GetWidget(widget);
        if (auto* slider = dynamic_cast<QAbstractSlider*>(target))
            slider->setValue(position);
        else if (auto* progress = dynamic_cast<QProgressBar*>(target))
            progress->setValue(position);
        else if (auto* spin = dynamic_cast<QSpinBox*>(target))
            spin->setValue(position);
        else
            Fail(TQ_BAD_ARGUMENT, "The widget has no position");
    });
}

TQ_API int32_t tq_get_position(tq_handle widget, int32_t* position) {
    return Entry([&] {
        CheckOut(position);
        auto* target = GetWidget(widget);
        if (auto* slider = dynamic_cast<QAbstractSlider*>(target))
            *position = slider->value();
        else if (auto* progress = dynamic_cast<QProgressBar*>(target))
            *position = progress->value();
        else if (auto* spin = dynamic_cast<QSpinBox*>(target))
            *position = spin->value();
        else
            Fail(TQ_BAD_ARGUMENT, "The widget has no position");
    });
}

TQ_API int32_t tq_set_orientation(tq_handle widget, int32_t vertical) {
    return Entry([&] {
        auto* target = GetWidget(widget);
        const Qt::Orientation orientation = vertical ? Qt::Vertical : Qt::Horizontal;
        if (auto* slider = dynamic_cast<QAbstractSlider*>(target))
            slider->setOrientation(orientation);
        else if (auto* bar = dynamic_cast<QToolBar*>(target))
            bar->setOrientation(orientation);
        else if (KindOf(target) == TQ_SPLITTER)
            target->setCursor(vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
        else if (auto* progress = dynamic_cast<QProgressBar*>(target))
            progress->setOrientation(orientation);
        else
            Fail(TQ_BAD_ARGUMENT, "The widget has no orientation");
    });
}

TQ_API int32_t tq_grid_set_size(tq_handle grid, int32_t columns, int32_t rows, int32_t fixedColumns,
                                int32_t fixedRows) {
    return Entry([&] {
        auto* table = GetGrid(grid);
        if (columns < 0 || rows < 0 || fixedColumns < 0 || fixedRows < 0 || fixedColumns > columns ||
            fixedRows > rows)
            Fail(TQ_BAD_ARGUMENT, "A grid's fixed cells must fit in it");
        const QSignalBlocker quiet(table);
        table->setColumnCount(columns);
        table->setRowCount(rows);
        const QColor fixed = table->palette().color(QPalette::Button);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                auto* item = table->item(row, column);
                if (!item)
                    table->setItem(row, column, item = new QTableWidgetItem);
                const bool isFixed = row < fixedRows || column < fixedColumns;
                item->setFlags(isFixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                item->setBackground(isFixed ? QBrush(fixed) : QBrush());
            }
    });
}

TQ_API int32_t tq_grid_set_cell(tq_handle grid, int32_t column, int32_t row, const char* text, int32_t length) {
    return Entry([&] {
        auto* table = GetGrid(grid);
        CheckCell(table, column, row);
        auto* item = table->item(row, column);
        if (!item)
            table->setItem(row, column, item = new QTableWidgetItem);
        item->setText(QtText(text, length));
    });
}

TQ_API int32_t tq_grid_get_cell(tq_handle grid, int32_t column, int32_t row, tq_text_fn put, void* context) {
    return Entry([&] {
        auto* table = GetGrid(grid);
        CheckCell(table, column, row);
        const auto* item = table->item(row, column);
        Put(put, context, item ? item->text() : QString());
    });
}

TQ_API int32_t tq_listview_set_column(tq_handle list, int32_t index, const char* caption, int32_t length,
                                      int32_t width) {
    return Entry([&] {
        auto* view = GetListView(list);
        if (index < 0 || index > view->columnCount())
            Fail(TQ_BAD_ARGUMENT, "Column index out of range (" + std::to_string(index) + ")");
        if (index == view->columnCount())
            view->setColumnCount(index + 1);
        view->headerItem()->setText(index, QtText(caption, length));
        if (width > 0)
            view->setColumnWidth(index, width);
    });
}

TQ_API int32_t tq_listview_set_column_count(tq_handle list, int32_t count) {
    return Entry([&] {
        if (count < 1)
            Fail(TQ_BAD_ARGUMENT, "A list view has at least one column");
        GetListView(list)->setColumnCount(count);
    });
}

TQ_API int32_t tq_listview_show_header(tq_handle list, int32_t visible) {
    return Entry([&] { GetListView(list)->setHeaderHidden(!visible); });
}

TQ_API int32_t tq_listview_set_cell(tq_handle list, int32_t row, int32_t column, const char* text, int32_t length) {
    return Entry([&] {
        auto* view = GetListView(list);
        RowOf(view, row, column)->setText(column, QtText(text, length));
    });
}

TQ_API int32_t tq_listview_get_cell(tq_handle list, int32_t row, int32_t column, tq_text_fn put, void* context) {
    return Entry([&] {
        auto* view = GetListView(list);
        Put(put, context, RowOf(view, row, column)->text(column));
    });
}

}
