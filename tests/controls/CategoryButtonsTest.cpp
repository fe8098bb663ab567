#include <gmock/gmock.h>

#include <QLinearGradient>
#include <QPainter>
#include <QTest>

#include "controls/CategoryButtons.h"
#include "tests/support/Gui.h"
#include "tests/support/HeldPool.h"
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

// A gradient from side to side behind a tall palette, and a tall upright header's, would be filled on the pool's
// threads a row each; one from top to bottom is not.
TEST(CategoryButtons, ATallGradientIsPaintedAsOneWithoutWaitingForThePoolsThreads) {
    NeedApplication();
    TCategoryButtons buttons("Buttons");
    buttons.BackgroundColor = QColor(0x20, 0x40, 0x80);
    buttons.BackgroundGradientColor = QColor(0xE0, 0xF0, 0xFF);
    buttons.BackgroundGradientDirection = Qt::Horizontal;
    buttons.SetFullWidth(false);
    buttons.SetButtonSize(30);
    buttons.SetVerticalCaptions(true);
    buttons.show();
    // An upright header and one column of buttons beside it.
    buttons.resize(buttons.width() - buttons.viewport()->width() + 20 + 30, 500);
    TButtonCategory& category = *buttons.AddCategory("Tall");
    for (int i = 0; i < 8; ++i)
        buttons.AddButton(category, "b" + std::to_string(i), "", nullptr);
    category.Color = QColor(0xFF, 0xC0, 0x40);
    category.GradientColor = QColor(0x40, 0x80, 0x20);
    buttons.CategoryGradientDirection = Qt::Horizontal;
    const QRect header = buttons.CategoryRect(category);
    ASSERT_GE(header.height(), 200);
    const QRect viewport = buttons.viewport()->rect();
    const int below = buttons.ButtonRect(*category.Items.back()).bottom() + 1;
    ASSERT_LE(below, viewport.height() - 100);

    THeldPool held;
    const QImage drawn = buttons.viewport()->grab().toImage();
    EXPECT_FALSE(held.Waited());
    // Below the buttons the background is one gradient from side to side, and the header is one.
    QImage whole(drawn.size(), drawn.format());
    QPainter painter(&whole);
    QLinearGradient background(viewport.topLeft(), viewport.topRight());
    background.setColorAt(0, buttons.BackgroundColor);
    background.setColorAt(1, buttons.BackgroundGradientColor);
    painter.fillRect(viewport, background);
    QLinearGradient face(header.topLeft(), header.topRight());
    face.setColorAt(0, category.Color);
    face.setColorAt(1, category.GradientColor);
    painter.fillRect(header, face);
    painter.end();
    for (int y = below; y < viewport.height(); ++y)
        ASSERT_EQ(drawn.pixel(viewport.center().x(), y), whole.pixel(viewport.center().x(), y)) << y;
    for (int y = header.top(); y <= std::min(header.bottom(), viewport.bottom()); ++y)
        ASSERT_EQ(drawn.pixel(header.left() + 1, y), whole.pixel(header.left() + 1, y)) << y;
}

// On a screen of any scale each row of the background is filled once: a translucent colour filled twice where two
// bands meet would show as a line of another shade.
TEST(CategoryButtons, ATranslucentBackgroundIsFilledOnceInEachRowAtAnyScale) {
    NeedApplication();
    TCategoryButtons buttons("Buttons");
    buttons.BackgroundColor = QColor(0x20, 0x40, 0x80, 0x80);
    buttons.resize(120, 500);
    for (const qreal ratio : {1.0, 1.25, 1.5, 2.0}) {
        QWidget& viewport = *buttons.viewport();
        QImage drawn(viewport.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::transparent);
        viewport.render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren);
        std::string differing;
        const int x = drawn.width() / 2;
        for (int y = 1; y < drawn.height(); ++y)
            if (drawn.pixel(x, y) != drawn.pixel(x, 0))
                differing += " " + std::to_string(y);
        EXPECT_EQ(differing, "") << ratio;
    }
}

}  // namespace
