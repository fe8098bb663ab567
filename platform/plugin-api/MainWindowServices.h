#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin-api/EditHandler.h"
#include "plugin-api/Notifier.h"

class QAction;
class QColor;
class QMenu;
class QMenuBar;
class QPixmap;
class QToolBar;
class QWidget;

inline namespace tessel {
class TAction;
class TMenu;
class TActionList;
class TCustomIniFile;
class TImageList;
}  // namespace tessel

inline namespace dravel {

/// Hears what happens to toolbars. BeforeSave and AfterSave come around the writing of one.
struct INTAToolbarNotifier : virtual IOTANotifier {
    virtual void ToolbarLoaded(QToolBar&) {}
    virtual void ToolbarModified(QToolBar&) {}
    /// Reading a toolbar made a button.
    virtual void CreateButton(QWidget& /*button*/) {}
    /// A toolbar that is being read lacks a control that is no button. Whoever knows it adds it and answers true.
    virtual bool RestoreControl(QToolBar&, std::string_view /*name*/) { return false; }

    // While the user customizes toolbars

    virtual void ShowToolbar(QToolBar&, bool /*show*/) {}
    /// Puts the toolbar back as it was, and answers the toolbar that now stands in its place: the same one, another
    /// that it made, or null when the toolbar is gone.
    virtual QToolBar* ResetToolbar(QToolBar& toolbar) { return &toolbar; }
    /// Whether to offer the command, and under which name: the caption without its accelerator, unless changed here.
    /// `allCommands` while every category is listed.
    virtual bool FilterAction(const TAction&, bool /*allCommands*/, std::string& /*displayName*/) { return true; }
    /// Whether to offer the category, and under which name; it is still the category that its commands name.
    virtual bool FilterCategory(std::string& /*displayName*/) { return true; }
};

/// A plug-in's tool window, which the IDE builds around the frame that this makes: it docks, has a toolbar and a local
/// menu, joins desktops under its identifier and takes the Edit menu's commands.
struct INTACustomDockableForm : virtual IInterface {
    virtual std::string GetCaption() = 0;
    /// Also the window's section in desktops. No two registered forms share one.
    virtual std::string GetIdentifier() = 0;
    /// The frame that fills the window, which then owns it.
    virtual QWidget* CreateFrame(QWidget& window) = 0;
    virtual void FrameCreated(QWidget& /*frame*/) {}

    /// The local menu's commands, in order; those of one category share a submenu of that caption. Null for none.
    virtual TActionList* GetMenuActionList() { return nullptr; }
    virtual const TImageList* GetMenuImageList() { return nullptr; }
    /// Each time the local menu opens.
    virtual void CustomizePopupMenu(TMenu& /*menu*/) {}
    /// The toolbar's buttons, in order; an action captioned "-" is a divider. Null hides the toolbar.
    virtual TActionList* GetToolbarActionList() { return nullptr; }
    virtual const TImageList* GetToolbarImageList() { return nullptr; }
    virtual void CustomizeToolBar(QToolBar& /*toolbar*/) {}

    /// After the window's own state, in its section.
    virtual void SaveWindowState(TCustomIniFile& /*desktop*/, std::string_view /*section*/, bool /*isProject*/) {}
    virtual void LoadWindowState(const TCustomIniFile& /*desktop*/, std::string_view /*section*/) {}
    virtual TEditState GetEditState() { return {}; }
    virtual bool EditAction(TEditAction) { return false; }
};

enum class TOTAMenuPlace { Before, After, FirstChild };
enum class TOTAToolbarPlace { Left, Right };

/// The main window: its images, commands, menus and toolbars. Components are found by name.
struct INTAServices : virtual IInterface {
    /// These four answer null while there is no main window.
    virtual TActionList* GetActionList() = 0;
    virtual TImageList* GetImageList() = 0;
    virtual QMenuBar* GetMainMenu() = 0;
    virtual QToolBar* GetToolBar(std::string_view name) = 0;

    /// Both answer the first new index, or -1. A second call with one identifier adds nothing, and answers the same.
    virtual int AddMasked(const QPixmap& image, const QColor& mask, std::string_view ident = {}) = 0;
    virtual int AddImages(const TImageList* images, std::string_view ident = {}) = 0;

    /// Puts the item, which may be the action itself, beside or into the named one; throws if there is none. The main
    /// action list takes over the action. An image index of the action counts in the list last given to AddImages.
    virtual void AddActionMenu(std::string_view name, TAction* action, QAction* item,
                               TOTAMenuPlace place = TOTAMenuPlace::After) = 0;
    /// Gives the items the shortcuts of the key mapping.
    virtual void UpdateMenuAccelerators(QWidget* menu) = 0;
    virtual void MenuBeginUpdate() = 0;
    virtual void MenuEndUpdate() = 0;

    /// The toolbar of that name, made hidden and empty if need be; null when the reference does not exist. Without a
    /// reference it goes to the left of "StandardToolBar".
    virtual QToolBar* NewToolbar(std::string_view name, std::string_view caption, std::string_view reference = {},
                                 TOTAToolbarPlace place = TOTAToolbarPlace::Left) = 0;
    /// The control of that name, made if need be; null when there is no such toolbar. No action makes a divider.
    virtual QWidget* AddToolButton(std::string_view toolBar, std::string_view name, QAction* action,
                                   std::string_view referenceButton = {}, bool insertBefore = false) = 0;

    /// A toolbar's items and visibility, in the user's settings or else in the given file. `subKey` keeps apart
    /// toolbars of one name. Reading changes only what was stored.
    virtual void ReadToolbar(QToolBar& toolbar, std::string_view subKey = {}, const TCustomIniFile* from = nullptr) = 0;
    virtual void WriteToolbar(QToolBar& toolbar, std::string_view subKey = {}, TCustomIniFile* to = nullptr) = 0;
    /// Tells the notifiers, and stores a toolbar of the main window.
    virtual void ToolbarModified(QToolBar& toolbar) = 0;
    virtual int RegisterToolbarNotifier(Ref<INTAToolbarNotifier> notifier) = 0;
    virtual void UnregisterToolbarNotifier(int index) = 0;

    /// Opens the one window in which the user rearranges these toolbars, and answers it; null, and nothing else, while
    /// it is open already. The notifier filters the commands offered, shows, hides and resets the toolbars, and hears
    /// of each changed toolbar once, when the window goes; it stores them.
    virtual QWidget* CustomizeToolbar(const std::vector<QToolBar*>& toolbars, Ref<INTAToolbarNotifier> notifier) = 0;
    virtual void CloseCustomize() = 0;

    /// Lets desktops make and restore the form's window; throws when its identifier is registered already.
    virtual void RegisterDockableForm(Ref<INTACustomDockableForm> form) = 0;
    /// Ends its window. Nothing happens for an identifier that is not registered.
    virtual void UnregisterDockableForm(const Ref<INTACustomDockableForm>& form) = 0;
    /// Shows the window of a registered form, made once; an unregistered form gets a new window each time, which
    /// ends when it is closed.
    virtual QWidget* CreateDockableForm(const Ref<INTACustomDockableForm>& form) = 0;
};

/// What the main window reads from an action or a menu item. The index is -1 and the group 0 until they are set.
int ImageIndexOf(const QAction& action);
void SetImageIndex(QAction& action, int index);
/// Top-level menus stand in rising order of it.
int GroupIndexOf(const QAction& item);
void SetGroupIndex(QAction& item, int group);
/// The menu behind the arrow of the action's buttons, or null.
QMenu* DropDownMenuOf(const QAction& action);
void SetDropDownMenu(QAction& action, QMenu* menu);

}  // namespace dravel
