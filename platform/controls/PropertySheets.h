#pragma once

#include <QTabWidget>
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Event.h"
#include "ui/Forms.h"
#include "ui/PageDescription.h"

inline namespace kiriv {

/// What a dialog tells all its pages. A dialog with more to say derives messages of its own.
struct TSheetMessage {
    virtual ~TSheetMessage() = default;
    /// Set by a page that objects.
    bool Refused = false;
};

/// The dialog is about to be shown: fill the controls.
struct TLoadMessage : TSheetMessage {};
/// The dialog was accepted and has closed: apply the controls.
struct TStoreMessage : TSheetMessage {};
/// A page is about to be left, or OK was pressed. Refuse, or throw, to stay.
struct TValidateMessage : TSheetMessage {};
/// The dialog is closing: save if it was accepted, else revert. Throwing keeps an accepted dialog open.
struct TCloseMessage : TSheetMessage {
    explicit TCloseMessage(bool accepted) : Accepted(accepted) {}
    bool Accepted;
};

/// A page of an options dialog. Its constructor lays it out and says which messages it answers:
///     On<TCloseMessage>([this](TCloseMessage& message) { ... });
class TPropertySheet : public TFrame {
public:
    explicit TPropertySheet(std::string_view caption = {}, std::string_view area = {}, int helpContext = 0);
    /// A page whose captions are those of its description.
    explicit TPropertySheet(const TPageDescription& description);

    std::string Caption;
    /// The dotted path of the page under which this one hangs.
    std::string Area;
    int HelpContext = 0;

    void SetBody(TLayoutItem body, TMargins margins = TMargins::Usual) { TFrame::SetBody(body, margins); }

    /// The area and the caption.
    std::string Path() const;
    /// The name that it was made by.
    const std::string& SheetClassName() const { return FClassName; }
    /// Still false while OnShow is sent for the first time.
    bool WasShown() const { return FWasShown; }

    /// The handler gets messages of that class, or of one derived from it. It takes the message, or nothing.
    template <std::derived_from<TSheetMessage> TMessage, class F>
    void On(F handler) {
        FHandlers.push_back([handler](TSheetMessage& message) {
            if (auto* typed = dynamic_cast<TMessage*>(&message)) {
                if constexpr (std::is_invocable_v<F, TMessage&>)
                    handler(*typed);
                else
                    handler();
            }
        });
    }
    /// For the closing of an accepted dialog.
    void OnAccept(std::function<void()> handler);
    void Dispatch(TSheetMessage& message);

    TEvent<> OnShow, OnHide;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    friend class TPropertySheetControl;
    friend class TDeferredSheet;

    std::vector<std::function<void(TSheetMessage&)>> FHandlers;
    std::string FClassName;
    bool FWasShown = false;
};

void RegisterPropertySheetClass(std::string_view className, std::function<TPropertySheet*()> factory);
template <std::derived_from<TPropertySheet> T>
void RegisterPropertySheetClass(std::string_view className) {
    RegisterPropertySheetClass(className, [] { return new T; });
}
/// A described page is registered with its description, so that its controls can be read without making it.
template <std::derived_from<TPropertySheet> T>
void RegisterPropertySheetClass(const TPageDescription& description) {
    RegisterPageDescription(description);
    RegisterPropertySheetClass(description.ClassName, [] { return new T; });
}
/// Its description too, when it has one.
void UnregisterPropertySheetClass(std::string_view className);

/// Takes the first part off a dotted path and answers it.
std::string ExtractSheetArea(std::string& path);

/// Holds the pages of a dialog and shows one of them.
class TPropertySheetControl : public QTabWidget, public virtual TObject {
public:
    explicit TPropertySheetControl(QWidget* parent = nullptr);
    ~TPropertySheetControl() override;

    /// Makes a page of a registered class. Null, and no page, when the class is not registered. While pages are
    /// built when shown, a described class gets a sheet that stands for its page and makes it when it first becomes
    /// the active one: until then it has the description's caption, area and help, and of the messages it keeps only
    /// that a TLoadMessage came, which the page gets when it is made. A page never made has changed nothing, so it
    /// answers no other message.
    TPropertySheet* Add(std::string_view className);
    /// Takes over a page.
    TPropertySheet* Add(TPropertySheet* sheet);
    std::vector<TPropertySheet*> Sheets() const;
    TPropertySheet* Find(std::string_view className) const;

    TPropertySheet* ActivePage() const;
    /// Asks OnChanging first. Answers whether the page is the active one now.
    bool SetActivePage(TPropertySheet* sheet);
    void SetTabsVisible(bool visible);
    /// For the pages added from now on.
    void SetBuildPagesWhenShown(bool build) { FBuildWhenShown = build; }
    /// The page that the sheet stands for, made now if it is not yet; the sheet itself for a page made at once.
    static TPropertySheet& BuiltPage(TPropertySheet& sheet);

    /// Hands the message to the pages in order, until one refuses. Answers whether none did.
    bool Broadcast(TSheetMessage& message);
    bool Broadcast(TSheetMessage&& message) { return Broadcast(message); }

    /// Whether the active page may be left.
    std::function<bool()> OnChanging;
    TEvent<> OnChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool FBuildWhenShown = false;
};

}  // namespace kiriv
