#include <gmock/gmock.h>

#include <QImage>
#include <QPainter>
#include <QTest>

#include "controls/CategoryButtons.h"
#include "tests/support/Gui.h"
#include "tests/support/Undo.h"

namespace {

/// The selected button's caption, or the selected header's as "<A>", "<A>+" when it is collapsed.
std::string Selected(const TCategoryButtons& buttons) {
    if (buttons.SelectedButton())
        return buttons.SelectedButton()->Caption;
    const TButtonCategory* category = buttons.SelectedCategory();
    return category ? "<" + category->Caption + ">" + (category->Collapsed ? "+" : "") : "";
}

TEST(CategoryButtons, ArrowsKeepToTheColumnInsideACategoryAndStopAtItsHeaders) {
    NeedApplication();
    TCategoryButtons buttons("Buttons");
    buttons.SetFullWidth(false);
    buttons.SetButtonSize(30);
    buttons.show();
    buttons.resize(buttons.width() - buttons.viewport()->width() + 3 * 30, 400);
    ASSERT_EQ(buttons.viewport()->width(), 90);  // three to a row
    TButtonCategory& first = *buttons.AddCategory("First");
    for (const char* caption : {"a", "b", "c", "d", "e"})
        buttons.AddButton(first, caption, "", nullptr);
    TButtonCategory& second = *buttons.AddCategory("Second");
    buttons.AddButton(second, "f", "", nullptr);

    // First:  a b c
    //         d e
    // Second: f
    const struct {
        Qt::Key Key;
        const char* Selected;
    } steps[] = {
        {Qt::Key_Down, "<First>"},   {Qt::Key_Down, "a"},          {Qt::Key_Right, "b"},
        {Qt::Key_Down, "e"},         {Qt::Key_Up, "b"},            {Qt::Key_Up, "<First>"},
        {Qt::Key_Down, "a"},         {Qt::Key_Right, "b"},         {Qt::Key_Right, "c"},
        {Qt::Key_Down, "e"},  // the short row's last
        {Qt::Key_Down, "<Second>"},  {Qt::Key_Left, "<Second>+"},  {Qt::Key_Down, "<Second>+"},
        {Qt::Key_Right, "<Second>"}, {Qt::Key_Right, "f"},         {Qt::Key_Down, "f"},
        {Qt::Key_Up, "<Second>"},    {Qt::Key_Up, "e"},            {Qt::Key_Left, "d"},
        {Qt::Key_Left, "c"},
    };
    for (const auto& [key, selected] : steps) {
        QTest::keyClick(&buttons, key);
        EXPECT_EQ(Selected(buttons), selected) << "after key " << key;
    }
}

// A click whose handler fails is reported by the control, before Qt's delivery of the press goes on: an exception
// unwinding through Qt's frames would skip what they clean up.
TEST(CategoryButtons, AClickWhoseHandlerFailsIsReportedWithinTheControl) {
    NeedApplication();
    TCategoryButtons buttons("Buttons");
    buttons.show();
    TButtonItem& button = *buttons.AddButton(*buttons.AddCategory("First"), "a", "", nullptr);
    buttons.OnButtonClicked = [](TButtonItem&, Qt::KeyboardModifiers) { throw Exception("No frames to insert"); };
    std::vector<std::string> reported;
    const TScopedErrorReporter reporter([&](const std::exception& error) { reported.emplace_back(error.what()); });
    const QPointF at = buttons.ButtonRect(button).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, buttons.viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Qt's own delivery, without the application's last guard around it.
    EXPECT_NO_THROW(Application().QApplication::notify(buttons.viewport(), &press));
    EXPECT_THAT(reported, testing::ElementsAre("No frames to insert"));
}

TEST(CategoryButtons, FlowsColumnByColumnBesideUprightHeaders) {
    NeedApplication();
    TCategoryButtons buttons("Buttons");
    buttons.SetFullWidth(false);
    buttons.SetButtonSize(30);
    buttons.SetVerticalCaptions(true);
    buttons.SetVerticalFlow(true);
    buttons.show();
    constexpr int Header = 20;
    buttons.resize(buttons.width() - buttons.viewport()->width() + Header + 3 * 30, 400);
    TButtonCategory& first = *buttons.AddCategory("First");
    for (const char* caption : {"a", "b", "c", "d", "e"})
        buttons.AddButton(first, caption, "", nullptr);
    TButtonCategory& second = *buttons.AddCategory("A second category whose caption is long");
    TButtonItem& f = *buttons.AddButton(second, "f", "", nullptr);

    // First:  a c e
    //         b d
    // Second: f
    std::string cells;
    for (const auto& button : first.Items) {
        const QRect rect = buttons.ButtonRect(*button);
        if (rect.left() >= Header && rect.width() == 30 && rect.height() == 30)
            cells += button->Caption + std::to_string((rect.left() - Header) / 30) + std::to_string(rect.top() / 30) + " ";
    }
    EXPECT_EQ(cells, "a00 b01 c10 d11 e20 ");
    // An upright header stands beside its buttons and is as tall as its caption needs.
    const QRect secondHeader = buttons.CategoryRect(second);
    EXPECT_EQ(secondHeader.width(), Header);
    EXPECT_GT(secondHeader.height(), 30);
    EXPECT_EQ(buttons.ButtonRect(f).topLeft(), QPoint(Header, secondHeader.top()));

    const struct {
        Qt::Key Key;
        const char* Selected;
    } steps[] = {
        {Qt::Key_Down, "<First>"}, {Qt::Key_Down, "a"},     {Qt::Key_Right, "c"},         {Qt::Key_Right, "e"},
        {Qt::Key_Left, "c"},       {Qt::Key_Down, "d"},     {Qt::Key_Right, "e"},  // the short column's last
        {Qt::Key_Right, "<A second category whose caption is long>"}, {Qt::Key_Up, "e"},     {Qt::Key_Up, "d"},            {Qt::Key_Up, "c"},
    };
    for (const auto& [key, selected] : steps) {
        QTest::keyClick(&buttons, key);
        EXPECT_EQ(Selected(buttons), selected) << "after key " << key;
    }
}

// A caption laid out once draws what eliding and then drawing the text drew, pixel for pixel, on its first paint and
// on those after it, and follows a change of its text, font or width.
TEST(CategoryButtons, ACaptionLaidOutOnceDrawsWhatItsElidedTextDraws) {
    NeedApplication();
    const auto paint = [](const std::function<void(QPainter&, const QRect&)>& draw, bool bold) {
        QImage image(160, 24, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QFont font = painter.font();
        font.setBold(bold);
        painter.setFont(font);
        painter.setPen(Qt::black);
        draw(painter, QRect(3, 2, 120, 19));
        return image;
    };
    const struct {
        const char* Caption;
        bool Bold;
        const char* Shown;  // null: the caption whole
    } cases[] = {
        {"TButton", false, nullptr},
        {"Standard", true, nullptr},
        {"", false, nullptr},
        {"Größe „Maß“", false, nullptr},
        {"Größe und „Anführungszeichen“", false, "…"},
        {"TClientDataSetProviderWithAVeryLongName", false, "…"},
        {"A category whose caption is far too wide", true, "…"},
    };
    for (const auto& [caption, bold, shown] : cases) {
        const QImage expected = paint(
            [caption](QPainter& painter, const QRect& rect) {
                painter.drawText(
                    rect, Qt::AlignVCenter | Qt::AlignLeft,
                    painter.fontMetrics().elidedText(QString::fromUtf8(caption), Qt::ElideRight, rect.width()));
            },
            bold);
        TCaptionLayout laid;
        const auto draw = [&](QPainter& painter, const QRect& rect) { laid.Draw(painter, rect, caption); };
        EXPECT_EQ(paint(draw, bold), expected) << caption;
        EXPECT_EQ(paint(draw, bold), expected) << caption << ", drawn again";
        if (shown)
            EXPECT_TRUE(laid.Shown().endsWith(QString::fromUtf8(shown)) && laid.Shown().size() > 1)
                << caption << " shown as " << laid.Shown().toStdString();
        else
            EXPECT_EQ(laid.Shown(), QString::fromUtf8(caption));
    }

    TCaptionLayout laid;
    const auto drawn = [&](std::string_view caption, bool bold, int width) {
        QImage image(200, 24, QImage::Format_RGB32);
        QPainter painter(&image);
        QFont font = painter.font();
        font.setBold(bold);
        painter.setFont(font);
        laid.Draw(painter, QRect(0, 0, width, 24), caption);
        return laid.Shown().toStdString();
    };
    EXPECT_EQ(drawn("TLabel", false, 150), "TLabel");
    EXPECT_EQ(drawn("TEdit", false, 150), "TEdit");
    EXPECT_NE(drawn("TEdit", false, 12), "TEdit");
    EXPECT_EQ(drawn("TEdit", false, 150), "TEdit");
    const QFontMetrics plain(QFont{});
    QFont boldFont;
    boldFont.setBold(true);
    const int between =
        (plain.horizontalAdvance("MMMMMMMM") + QFontMetrics(boldFont).horizontalAdvance("MMMMMMMM")) / 2;
    EXPECT_EQ(drawn("MMMMMMMM", false, between), "MMMMMMMM");
    EXPECT_NE(drawn("MMMMMMMM", true, between), "MMMMMMMM");  // the bold face is wider, the width the same
}

}  // namespace
