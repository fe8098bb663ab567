#pragma once

#include <QTreeWidget>

#include "base/Event.h"

namespace tavrin {

struct ICustomProject;

/// The macros that a command may hold, with their descriptions. A row can be dragged into a memo.
class TMacroList : public QTreeWidget {
public:
    /// The project may be null.
    explicit TMacroList(ICustomProject* project);

    /// With "$(NAME)", on a double click and on Ctrl+Enter.
    TEvent<const QString&> Chosen;

protected:
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace tavrin
