/*
 * Checks that positions and sizes given to Extender in twips reach the widget as pixels, and that
 * ZOrder restacks it among its siblings.
 */
#include "runtime/component/Extender.h"
#include "runtime/values/Twips.h"
#include <QWidget>
#include <gtest/gtest.h>

TEST(Extender, PlacesTheControlInTwipsAndChangesItsZOrder)
{
    QWidget form;
    auto* a = new QWidget(&form);
    auto* b = new QWidget(&form);
    nb::Extender ext(a);
    const double tpp = nb::Twips::perPixelX();
    ext.Move(int(30 * tpp), int(15 * tpp), int(200 * tpp), int(100 * tpp));
    EXPECT_EQ(a->geometry(), QRect(30, 15, 200, 100));
    EXPECT_EQ(ext.Left(), int(30 * tpp));
    EXPECT_EQ(ext.Width(), int(200 * tpp));
    ext.setHeight(int(50 * tpp));
    EXPECT_EQ(a->height(), 50);

    ext.setVisible(false);
    EXPECT_FALSE(ext.Visible());

    // Qt keeps child widgets in stacking order with the top one last, so 0 brings a to the front
    // and 1 sends it to the back.
    ASSERT_EQ(form.children().last(), b);
    ext.ZOrder(0);
    EXPECT_EQ(form.children().last(), a);
    ext.ZOrder(1);
    EXPECT_EQ(form.children().first(), a);
}
