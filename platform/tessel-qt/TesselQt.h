/* libtesselqt: the windows of Tessel programs and of the form designer, as a plain C interface over Qt Widgets.
 *
 * Version 1 (TQ_ABI_VERSION). A caller checks tq_abi_version() against the version it was built for; a change
 * that breaks a caller raises the version, an addition does not.
 *
 * Conventions, which hold for every function:
 * - Calling convention cdecl; integers are fixed-width; booleans are int32_t 0 or 1.
 * - Every function answers TQ_OK or an error code, and never lets an exception out. tq_last_error gives the
 *   message of the last failure on the calling thread.
 * - Text is UTF-8, passed as a pointer and a byte length (a length of -1 reads up to a NUL byte). Text that comes
 *   back arrives through a tq_text_fn, called once per string, during the call and on its thread.
 * - Objects are opaque handles (widgets, menu items, timers, images, canvases). A handle is checked on every call:
 *   one that was never made, was destroyed, or belongs to another kind of object is refused with TQ_BAD_HANDLE.
 *   A widget destroyed with its parent invalidates its handle too.
 * - Everything except tq_queue_call runs on the thread that called tq_initialize, the one of the Qt application.
 * - Colours are $00BBGGRR, or $FF0000nn for the desktop palette's colour nn; clDefault ($20000000) restores the
 *   widget's own. Keys are virtual-key codes; shortcuts add $2000 for Shift, $4000 for Ctrl, $8000 for Alt.
 * - Events reach one handler per object (tq_set_handler), with the context pointer given with it.
 */
#ifndef TESSEL_QT_H
#define TESSEL_QT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TQ_ABI_VERSION 1
#define TQ_API __attribute__((visibility("default")))

typedef uint64_t tq_handle; /* 0 is no object */

enum tq_error {
    TQ_OK = 0,
    TQ_BAD_HANDLE = 1,    /* not an object, a destroyed one, or one of another kind */
    TQ_BAD_ARGUMENT = 2,  /* an argument out of range, or a call that does not fit the object */
    TQ_NO_APPLICATION = 3,/* tq_initialize has not run */
    TQ_FAILED = 4,        /* the operation failed; tq_last_error says why */
    TQ_CANCELLED = 5      /* the user cancelled a dialog */
};

typedef void (*tq_text_fn)(void* context, const char* text, int32_t length);
typedef void (*tq_call_fn)(void* data);

/* ---- The application ---------------------------------------------------------------------------------------- */

TQ_API int32_t tq_abi_version(void);
/* Copies the last failure's message on this thread. */
TQ_API int32_t tq_last_error(tq_text_fn put, void* context);
/* Makes the Qt application, or adopts the one that runs in this process already (the IDE's, for the designer).
 * The arguments are copied. Calling it again does nothing. */
TQ_API int32_t tq_initialize(int32_t argc, const char* const* argv);
/* Destroys every object made through this library, and the application if tq_initialize made it. */
TQ_API int32_t tq_finalize(void);
/* The name of the program, which the desktop shows for its windows (not in their titles); ignored in a host that made
   its own application. */
TQ_API int32_t tq_set_application_name(const char* name, int32_t length);
/* Runs the event loop until tq_quit; answers its exit code in *code. */
TQ_API int32_t tq_run(int32_t* code);
TQ_API int32_t tq_quit(int32_t code);
/* Handles the events that are waiting, then returns. */
TQ_API int32_t tq_process_messages(void);
/* From any thread: calls fn(data) soon on the application's thread. */
TQ_API int32_t tq_queue_call(tq_call_fn fn, void* data);
/* Calls fn(data) each time the event loop has handled all that waits and is about to wait for more; a null fn
 * stops it. A handler that makes new events each time keeps the loop busy. */
TQ_API int32_t tq_set_idle_handler(tq_call_fn fn, void* data);
TQ_API int32_t tq_screen_size(int32_t* width, int32_t* height);
/* The area that windows may take (without panels) of the screen that holds the point, or else the nearest one. */
TQ_API int32_t tq_work_area(int32_t x, int32_t y, int32_t* left, int32_t* top, int32_t* width, int32_t* height);
TQ_API int32_t tq_screen_ppi(int32_t* ppi);
TQ_API int32_t tq_cursor_pos(int32_t* x, int32_t* y);
TQ_API int32_t tq_beep(void);

/* ---- Events --------------------------------------------------------------------------------------------------- */

enum tq_event_kind {
    TQ_EV_CLICK = 1,       /* a button, check box, menu item or tool button was pressed; a left click elsewhere */
    TQ_EV_DBLCLICK = 2,
    TQ_EV_CHANGE = 3,      /* text, check state, position or selected item changed */
    TQ_EV_ENTER = 4,       /* got the focus */
    TQ_EV_EXIT = 5,        /* lost the focus */
    TQ_EV_KEYDOWN = 6,     /* key, shift; set key to 0 to swallow it */
    TQ_EV_KEYPRESS = 7,    /* text: the character typed; set result to 0 to swallow it */
    TQ_EV_KEYUP = 8,
    TQ_EV_MOUSEDOWN = 9,   /* x, y, button, shift; set result to 0 to keep it from the widget (so for moves, ups) */
    TQ_EV_MOUSEMOVE = 10,
    TQ_EV_MOUSEUP = 11,
    TQ_EV_RESIZE = 12,     /* width, height: the new size */
    TQ_EV_SHOW = 13,
    TQ_EV_HIDE = 14,
    TQ_EV_CLOSEQUERY = 15, /* a form is asked to close: set result to 0 to refuse */
    TQ_EV_CLOSE = 16,      /* a form closes */
    TQ_EV_PAINT = 17,      /* canvas: valid until the handler returns */
    TQ_EV_TIMER = 18,
    TQ_EV_SELECT = 19,     /* index: the page, item or tab now selected */
    TQ_EV_POPUP = 20,      /* a popup menu is about to show */
    TQ_EV_CONTEXTMENU = 21,/* x, y: a context menu is asked for, in widget coordinates; set result to 0 if handled */
    TQ_EV_MOVE = 22        /* x, y: a form's new position */
};

enum tq_mouse_button { TQ_BUTTON_LEFT = 0, TQ_BUTTON_RIGHT = 1, TQ_BUTTON_MIDDLE = 2 };
/* The bits of shift, in the order of the Pascal set TShiftState. */
enum tq_shift { TQ_SHIFT = 1, TQ_ALT = 2, TQ_CTRL = 4, TQ_LEFT = 8, TQ_RIGHT = 16, TQ_MIDDLE = 32, TQ_DOUBLE = 64 };

typedef struct tq_event {
    int32_t kind;
    int32_t x, y;
    int32_t width, height;
    int32_t button;
    int32_t shift;
    int32_t key;     /* in and out */
    int32_t index;
    int32_t result;  /* in and out; 1 when the handler is called */
    tq_handle canvas;
    const char* text;
    int32_t text_length;
} tq_event;

typedef void (*tq_event_fn)(void* context, tq_handle sender, tq_event* event);

/* One handler per object; a null fn removes it. Mouse moves and paints are sent only to objects with a handler. */
TQ_API int32_t tq_set_handler(tq_handle object, tq_event_fn fn, void* context);
/* Types a key into the widget that has the keyboard focus, or else the one that will have it in the window of
 * from (0 for none), as a press and a release: key a virtual-key code (0 for text alone), shift the modifier bits
 * of tq_shift, text what the key types. Without such a widget it does nothing. */
TQ_API int32_t tq_send_key(tq_handle from, int32_t key, int32_t shift, const char* text, int32_t length);

/* ---- Widgets -------------------------------------------------------------------------------------------------- */

enum tq_widget_kind {
    TQ_FORM = 1,         /* a top-level window, with room for a menu bar above its client area */
    TQ_LABEL = 2,
    TQ_EDIT = 3,
    TQ_MEMO = 4,
    TQ_BUTTON = 5,
    TQ_CHECKBOX = 6,
    TQ_RADIOBUTTON = 7,
    TQ_LISTBOX = 8,
    TQ_COMBOBOX = 9,     /* editable */
    TQ_SCROLLBAR = 10,
    TQ_GROUPBOX = 11,
    TQ_PANEL = 12,       /* a frame that shows its caption in the middle */
    TQ_CUSTOM = 13,      /* draws nothing of its own: bevels, shapes, paint boxes, graphic controls */
    TQ_IMAGE = 14,       /* shows an image (tq_image_view) */
    TQ_SCROLLBOX = 15,   /* children scroll inside it */
    TQ_SPLITTER = 16,    /* a bar that shows a resize cursor and sends mouse events */
    TQ_PAGECONTROL = 17, /* its TQ_TABSHEET children are its pages */
    TQ_TABSHEET = 18,
    TQ_TRACKBAR = 19,
    TQ_PROGRESSBAR = 20,
    TQ_UPDOWN = 21,
    TQ_STATUSBAR = 22,
    TQ_TOOLBAR = 23,
    TQ_TOOLBUTTON = 24,
    TQ_LISTVIEW = 25,
    TQ_TREEVIEW = 26,
    TQ_STRINGGRID = 27,
    TQ_COMBOBOX_LIST = 28/* a combo box that only selects */
};

/* parent may be 0 (a form, or a widget not yet placed). */
TQ_API int32_t tq_widget_create(int32_t kind, tq_handle parent, tq_handle* widget);
/* Destroys the widget and its children; their handles are refused from then on. */
TQ_API int32_t tq_destroy(tq_handle object);
TQ_API int32_t tq_widget_kind(tq_handle widget, int32_t* kind);
/* The object name, which tests and the designer find a widget by. */
TQ_API int32_t tq_set_name(tq_handle object, const char* name, int32_t length);
TQ_API int32_t tq_set_parent(tq_handle widget, tq_handle parent);
/* Position and size relative to the parent's client area (a form's: on the screen). */
TQ_API int32_t tq_set_bounds(tq_handle widget, int32_t x, int32_t y, int32_t width, int32_t height);
TQ_API int32_t tq_get_bounds(tq_handle widget, int32_t* x, int32_t* y, int32_t* width, int32_t* height);
/* The area that children are placed in, in the widget's client coordinates: a form's below its menu bar, a group
 * box's inside its frame and title. */
TQ_API int32_t tq_client_size(tq_handle widget, int32_t* width, int32_t* height);
TQ_API int32_t tq_set_client_size(tq_handle widget, int32_t width, int32_t height);
/* The size the widget would take to show its content, as an auto-sized label or check box does. */
TQ_API int32_t tq_preferred_size(tq_handle widget, int32_t* width, int32_t* height);
/* Caption, title or text; a status bar's simple text. */
TQ_API int32_t tq_set_text(tq_handle object, const char* text, int32_t length);
TQ_API int32_t tq_get_text(tq_handle object, tq_text_fn put, void* context);
TQ_API int32_t tq_set_hint(tq_handle widget, const char* text, int32_t length);
enum tq_font_style { TQ_BOLD = 1, TQ_ITALIC = 2, TQ_UNDERLINE = 4, TQ_STRIKEOUT = 8 };
/* size in points; an empty name keeps the family; size 0 keeps the size. */
TQ_API int32_t tq_set_font(tq_handle widget, const char* name, int32_t length, int32_t size, int32_t style);
TQ_API int32_t tq_default_font(tq_text_fn put, void* context, int32_t* size);
/* The background, and the text colour. */
TQ_API int32_t tq_set_color(tq_handle widget, uint32_t color);
TQ_API int32_t tq_set_text_color(tq_handle widget, uint32_t color);
/* Answers a palette colour ($FF0000nn) as $00BBGGRR; other colours as they are. */
TQ_API int32_t tq_resolve_color(uint32_t color, uint32_t* rgb);
TQ_API int32_t tq_set_visible(tq_handle object, int32_t visible);
TQ_API int32_t tq_get_visible(tq_handle widget, int32_t* visible);
TQ_API int32_t tq_set_enabled(tq_handle object, int32_t enabled);
/* Stacking among siblings. */
TQ_API int32_t tq_raise(tq_handle widget);
TQ_API int32_t tq_lower(tq_handle widget);
/* Moves the keyboard focus order: after is shown before widget, 0 makes widget first. */
TQ_API int32_t tq_set_tab_order(tq_handle after, tq_handle widget);
TQ_API int32_t tq_set_tab_stop(tq_handle widget, int32_t tabStop);
TQ_API int32_t tq_set_focus(tq_handle widget);
TQ_API int32_t tq_has_focus(tq_handle widget, int32_t* focused);
TQ_API int32_t tq_repaint(tq_handle widget);
/* Schedules a paint. */
TQ_API int32_t tq_invalidate(tq_handle widget);
enum tq_cursor { TQ_CURSOR_DEFAULT = 0, TQ_CURSOR_ARROW = 1, TQ_CURSOR_IBEAM = 2, TQ_CURSOR_WAIT = 3,
                 TQ_CURSOR_CROSS = 4, TQ_CURSOR_SIZEWE = 5, TQ_CURSOR_SIZENS = 6, TQ_CURSOR_HAND = 7 };
TQ_API int32_t tq_set_cursor(tq_handle widget, int32_t cursor);
/* Screen coordinates of a point of the widget. */
TQ_API int32_t tq_client_to_screen(tq_handle widget, int32_t* x, int32_t* y);

/* Forms. */
enum tq_border_style { TQ_BORDER_SIZEABLE = 0, TQ_BORDER_SINGLE = 1, TQ_BORDER_DIALOG = 2, TQ_BORDER_NONE = 3,
                       TQ_BORDER_TOOLWINDOW = 4 };
TQ_API int32_t tq_form_set_border(tq_handle form, int32_t style);
/* Shows the form modally and answers when it is hidden again. */
TQ_API int32_t tq_form_show_modal(tq_handle form);
TQ_API int32_t tq_form_close(tq_handle form);
TQ_API int32_t tq_form_activate(tq_handle form);
enum tq_window_state { TQ_NORMAL = 0, TQ_MINIMIZED = 1, TQ_MAXIMIZED = 2 };
TQ_API int32_t tq_form_set_state(tq_handle form, int32_t state);
/* Puts a menu bar (TQ_MENUBAR) above the client area; 0 takes it away. */
TQ_API int32_t tq_form_set_menu(tq_handle form, tq_handle menuBar);
/* The form designer: shows a form or frame inside host, a QWidget* of the caller's, at its top left corner; its
 * own position is kept but no longer applied. host must outlive the widget. */
TQ_API int32_t tq_embed(tq_handle widget, void* host);
/* At design time the widget and everything inside it let the mouse through to the designer below. */
TQ_API int32_t tq_set_design_mode(tq_handle widget, int32_t designing);

/* Buttons, check boxes, radio buttons: 0 unchecked, 1 checked; a check box also 2, grayed (neither). */
TQ_API int32_t tq_set_checked(tq_handle object, int32_t checked);
TQ_API int32_t tq_get_checked(tq_handle object, int32_t* checked);
/* Whether the user's clicks take a check box through grayed too: unchecked, grayed, checked, unchecked again. */
TQ_API int32_t tq_set_allow_grayed(tq_handle checkBox, int32_t allow);
/* A label, edit or memo: 0 left, 1 right, 2 centre; word wrap. A check box or radio button: its caption left (0)
   or right (1) of the box. */
TQ_API int32_t tq_set_alignment(tq_handle widget, int32_t alignment, int32_t wordWrap);
/* A label: whether "&" in its caption marks the accelerator, drawn underlined ("&&" is one "&"); on at first. */
TQ_API int32_t tq_set_accelerators(tq_handle label, int32_t shown);
/* An edit or memo. */
TQ_API int32_t tq_set_read_only(tq_handle widget, int32_t readOnly);
TQ_API int32_t tq_set_max_length(tq_handle widget, int32_t maxLength);
TQ_API int32_t tq_set_password_char(tq_handle widget, int32_t password);
TQ_API int32_t tq_get_selection(tq_handle widget, int32_t* start, int32_t* length);
TQ_API int32_t tq_set_selection(tq_handle widget, int32_t start, int32_t length);

/* Lists: the items of a list box, combo box or list view, the lines of a memo, the tabs of a page
 * control (read). */
TQ_API int32_t tq_items_count(tq_handle widget, int32_t* count);
TQ_API int32_t tq_items_get(tq_handle widget, int32_t index, tq_text_fn put, void* context);
TQ_API int32_t tq_items_insert(tq_handle widget, int32_t index, const char* text, int32_t length);
TQ_API int32_t tq_items_set(tq_handle widget, int32_t index, const char* text, int32_t length);
TQ_API int32_t tq_items_delete(tq_handle widget, int32_t index);
TQ_API int32_t tq_items_clear(tq_handle widget);
/* The selected item (-1 for none), the page of a page control, the current row of a grid. */
TQ_API int32_t tq_get_index(tq_handle widget, int32_t* index);
TQ_API int32_t tq_set_index(tq_handle widget, int32_t index);

/* Status bars: panels in a row, each with its text and width (the last takes the rest). */
TQ_API int32_t tq_statusbar_set_panel_count(tq_handle bar, int32_t count);
TQ_API int32_t tq_statusbar_set_panel(tq_handle bar, int32_t index, const char* text, int32_t length, int32_t width);
TQ_API int32_t tq_statusbar_get_panel(tq_handle bar, int32_t index, tq_text_fn put, void* context);

/* List views: their rows are items (tq_items_*), their columns are made in order, from 0; a cell outside the
 * columns is refused. */
TQ_API int32_t tq_listview_set_column(tq_handle list, int32_t index, const char* caption, int32_t length,
                                      int32_t width);
TQ_API int32_t tq_listview_set_column_count(tq_handle list, int32_t count);
TQ_API int32_t tq_listview_show_header(tq_handle list, int32_t visible);
TQ_API int32_t tq_listview_set_cell(tq_handle list, int32_t row, int32_t column, const char* text, int32_t length);
TQ_API int32_t tq_listview_get_cell(tq_handle list, int32_t row, int32_t column, tq_text_fn put, void* context);

/* Tree views: nodes are ids that the tree gives out and never reuses; 0 is the root, or no node. A tree view's
 * TQ_EV_SELECT carries the id of the node now selected in index. Deleting a node deletes those below it. */
TQ_API int32_t tq_tree_insert(tq_handle tree, int32_t parent, int32_t index, const char* text, int32_t length,
                              int32_t* node);
TQ_API int32_t tq_tree_delete(tq_handle tree, int32_t node);
TQ_API int32_t tq_tree_set_text(tq_handle tree, int32_t node, const char* text, int32_t length);
TQ_API int32_t tq_tree_get_text(tq_handle tree, int32_t node, tq_text_fn put, void* context);
TQ_API int32_t tq_tree_set_expanded(tq_handle tree, int32_t node, int32_t expanded);
TQ_API int32_t tq_tree_get_expanded(tq_handle tree, int32_t node, int32_t* expanded);
TQ_API int32_t tq_tree_get_selected(tq_handle tree, int32_t* node);
TQ_API int32_t tq_tree_set_selected(tq_handle tree, int32_t node);

/* Ranges: scroll bars, track bars, progress bars, up-downs. */
TQ_API int32_t tq_set_range(tq_handle widget, int32_t min, int32_t max, int32_t pageSize);
TQ_API int32_t tq_set_position(tq_handle widget, int32_t position);
TQ_API int32_t tq_get_position(tq_handle widget, int32_t* position);
/* 0 horizontal, 1 vertical: scroll bars, track bars, splitters, tool bars. */
TQ_API int32_t tq_set_orientation(tq_handle widget, int32_t vertical);

/* A string grid. */
TQ_API int32_t tq_grid_set_size(tq_handle grid, int32_t columns, int32_t rows, int32_t fixedColumns,
                                int32_t fixedRows);
TQ_API int32_t tq_grid_set_cell(tq_handle grid, int32_t column, int32_t row, const char* text, int32_t length);
TQ_API int32_t tq_grid_get_cell(tq_handle grid, int32_t column, int32_t row, tq_text_fn put, void* context);

/* Widgets that frame themselves (panels, group boxes, scroll boxes): 0 none, 1 raised, 2 lowered. */
TQ_API int32_t tq_set_frame(tq_handle widget, int32_t outer, int32_t inner, int32_t width);

/* ---- Menus ---------------------------------------------------------------------------------------------------- */

enum tq_menu_kind { TQ_MENUBAR = 1, TQ_POPUPMENU = 2, TQ_MENUITEM = 3 };
TQ_API int32_t tq_menu_create(int32_t kind, tq_handle* menu);
/* Inserts an item into a menu bar, a popup menu, or an item, which then opens a submenu. index -1 appends. */
TQ_API int32_t tq_menu_insert(tq_handle parent, tq_handle item, int32_t index);
TQ_API int32_t tq_menu_remove(tq_handle parent, tq_handle item);
/* An item's caption ("-" is a separator), through tq_set_text; these set the rest. */
TQ_API int32_t tq_menu_item_set(tq_handle item, int32_t checkable, int32_t radioGroup, uint32_t shortCut);
/* Shows a popup menu at a point of the screen, and returns at once. */
TQ_API int32_t tq_menu_popup(tq_handle menu, int32_t x, int32_t y);
/* Items can carry an image. */
TQ_API int32_t tq_menu_item_set_image(tq_handle item, tq_handle image);

/* ---- Timers --------------------------------------------------------------------------------------------------- */

TQ_API int32_t tq_timer_create(tq_handle* timer);
/* Sends TQ_EV_TIMER every interval milliseconds while enabled (tq_set_enabled). */
TQ_API int32_t tq_timer_set_interval(tq_handle timer, int32_t interval);

/* ---- Images and painting -------------------------------------------------------------------------------------- */

TQ_API int32_t tq_image_create(int32_t width, int32_t height, tq_handle* image);
/* Reads PNG, BMP, JPEG, GIF, XPM, SVG from memory. */
TQ_API int32_t tq_image_load(const void* data, int32_t size, tq_handle* image);
/* Writes "PNG" or "BMP" (format) as bytes. */
TQ_API int32_t tq_image_save(tq_handle image, const char* format, tq_text_fn put, void* context);
TQ_API int32_t tq_image_size(tq_handle image, int32_t* width, int32_t* height);
TQ_API int32_t tq_image_set_size(tq_handle image, int32_t width, int32_t height);
TQ_API int32_t tq_image_pixel(tq_handle image, int32_t x, int32_t y, uint32_t* color);
/* A TQ_IMAGE widget shows a copy of the image; flags: 1 stretch, 2 centre, 4 keep proportions. */
enum tq_image_flags { TQ_IMAGE_STRETCH = 1, TQ_IMAGE_CENTER = 2, TQ_IMAGE_PROPORTIONAL = 4 };
TQ_API int32_t tq_image_view(tq_handle widget, tq_handle image, int32_t flags);
/* A button or tool button shows a copy of the image beside its caption; 0 takes it away. */
TQ_API int32_t tq_set_image(tq_handle widget, tq_handle image);
/* A canvas on an image, until tq_canvas_end. */
TQ_API int32_t tq_image_canvas(tq_handle image, tq_handle* canvas);
TQ_API int32_t tq_canvas_end(tq_handle canvas);

enum tq_pen_style { TQ_PEN_SOLID = 0, TQ_PEN_DASH = 1, TQ_PEN_DOT = 2, TQ_PEN_DASHDOT = 3, TQ_PEN_DASHDOTDOT = 4,
                    TQ_PEN_CLEAR = 5 };
enum tq_brush_style { TQ_BRUSH_SOLID = 0, TQ_BRUSH_CLEAR = 1, TQ_BRUSH_HORIZONTAL = 2, TQ_BRUSH_VERTICAL = 3,
                      TQ_BRUSH_FDIAGONAL = 4, TQ_BRUSH_BDIAGONAL = 5, TQ_BRUSH_CROSS = 6, TQ_BRUSH_DIAGCROSS = 7 };
TQ_API int32_t tq_canvas_pen(tq_handle canvas, uint32_t color, int32_t width, int32_t style);
TQ_API int32_t tq_canvas_brush(tq_handle canvas, uint32_t color, int32_t style);
TQ_API int32_t tq_canvas_font(tq_handle canvas, const char* name, int32_t length, int32_t size, int32_t style,
                              uint32_t color);
TQ_API int32_t tq_canvas_move_to(tq_handle canvas, int32_t x, int32_t y);
TQ_API int32_t tq_canvas_line_to(tq_handle canvas, int32_t x, int32_t y);
/* Outlined with the pen and filled with the brush; right and bottom are outside, as a rectangle's are. */
TQ_API int32_t tq_canvas_rectangle(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom);
TQ_API int32_t tq_canvas_round_rect(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    int32_t radiusX, int32_t radiusY);
TQ_API int32_t tq_canvas_ellipse(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom);
/* Filled with the brush only. */
TQ_API int32_t tq_canvas_fill_rect(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom);
/* points holds x, y pairs. */
TQ_API int32_t tq_canvas_polygon(tq_handle canvas, const int32_t* points, int32_t count, int32_t closed);
/* Text with its top left at x, y, over the brush unless the brush is clear. */
TQ_API int32_t tq_canvas_text(tq_handle canvas, int32_t x, int32_t y, const char* text, int32_t length);
TQ_API int32_t tq_canvas_text_extent(tq_handle canvas, const char* text, int32_t length, int32_t* width,
                                     int32_t* height);
/* Draws the image into the rectangle, scaled to it. */
TQ_API int32_t tq_canvas_draw_image(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                    tq_handle image);
/* The same, as the desktop shows the picture of something disabled. */
TQ_API int32_t tq_canvas_draw_image_disabled(tq_handle canvas, int32_t left, int32_t top, int32_t right,
                                             int32_t bottom, tq_handle image);
TQ_API int32_t tq_canvas_pixel(tq_handle canvas, int32_t x, int32_t y, uint32_t color);
TQ_API int32_t tq_canvas_clip(tq_handle canvas, int32_t left, int32_t top, int32_t right, int32_t bottom);

/* ---- Dialogs -------------------------------------------------------------------------------------------------- */

enum tq_file_dialog_flags { TQ_FILE_SAVE = 1, TQ_FILE_MULTI = 2, TQ_FILE_MUST_EXIST = 4, TQ_FILE_CONFIRM_OVERWRITE = 8 };
/* filter: "Text files|*.txt|All files|*" as the Pascal Filter property has it; filterIndex counts from 1.
 * The chosen names come through put; TQ_CANCELLED when the user cancels. */
TQ_API int32_t tq_file_dialog(tq_handle parent, int32_t flags, const char* title, const char* directory,
                              const char* fileName, const char* filter, int32_t* filterIndex, tq_text_fn put,
                              void* context);
TQ_API int32_t tq_color_dialog(tq_handle parent, uint32_t* color);
/* The font comes in and goes out through name (put), size and style. */
TQ_API int32_t tq_font_dialog(tq_handle parent, const char* name, int32_t* size, int32_t* style, tq_text_fn put,
                              void* context);
enum tq_message_type { TQ_MSG_WARNING = 0, TQ_MSG_ERROR = 1, TQ_MSG_INFORMATION = 2, TQ_MSG_CONFIRMATION = 3,
                       TQ_MSG_CUSTOM = 4 };
/* buttons: bits of the Pascal set TMsgDlgButtons (mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8, mbAbort = 16,
 * mbRetry = 32, mbIgnore = 64, mbAll = 128, mbNoToAll = 256, mbYesToAll = 512, mbHelp = 1024, mbClose = 2048).
 * *pressed is the bit number of the button pressed, or -1 when the box was closed. */
TQ_API int32_t tq_message_box(tq_handle parent, int32_t type, const char* title, const char* text, int32_t buttons,
                              int32_t* pressed);
/* TQ_CANCELLED when the user cancels; else the text through put. */
TQ_API int32_t tq_input_box(tq_handle parent, const char* title, const char* prompt, const char* value,
                            tq_text_fn put, void* context);

#ifdef __cplusplus
}
#endif

#endif
