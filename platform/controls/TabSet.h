#pragma once

#include <QTabBar>
#include <any>
#include <functional>
#include <string>
#include <string_view>

#include "base/Event.h"

inline namespace kiriv {

/// A strip of tabs without pages, each with a caption and an object. In a caption "&&" shows as "&". Icons, hints,
/// close buttons and reordering by drag are QTabBar's.
class TTabSet : public QTabBar, public virtual TObject {
public:
    /// Which edge of its contents the strip lies on.
    enum class TEdge { Top, Bottom };

    explicit TTabSet(std::string_view name, TEdge edge = TEdge::Top);

    /// These answer the tab's index. The first tab of a strip is selected.
    int AddTab(std::string_view caption, std::any object = {}) {
        return InsertTab(count(), caption, std::move(object));
    }
    int InsertTab(int index, std::string_view caption, std::any object = {});
    void DeleteTab(int index) { removeTab(index); }
    void Clear();

    int Count() const { return count(); }
    /// -1 without tabs.
    int TabIndex() const { return currentIndex(); }
    void SetTabIndex(int index) { setCurrentIndex(index); }
    /// Wraps around at the ends.
    void SelectNext(bool forward);

    std::string Caption(int index) const;
    void SetCaption(int index, std::string_view caption);
    /// Ignores case. -1 when there is none.
    int IndexOf(std::string_view caption) const;

    std::any Object(int index) const;
    void SetObject(int index, std::any object);
    /// The tab's object if it is a T, else an empty T.
    template <class T>
    T ObjectAs(int index) const {
        const std::any object = Object(index);
        const T* typed = std::any_cast<T>(&object);
        return typed ? *typed : T{};
    }

    /// Whether a click may select the tab.
    std::function<bool(int index)> OnChanging;
    /// Another tab is selected, by whatever means. `QSignalBlocker` holds it back.
    TEvent<int> OnChange;
    /// The close button was pressed, or the middle mouse button.
    TEvent<int> OnCloseTab;
    TEvent<int, int> OnTabMoved;
    /// The tab under the pointer, or -1, and the place on the screen.
    TEvent<int, QPoint> OnContextMenu;
    /// The user pulled the tab away from the strip: the handler may start a drag.
    TEvent<int> OnDragOut;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int FPressedTab = -1;
};

}  // namespace kiriv
