/*
 * Checks that the tests run on Qt's offscreen platform.
 */
#include <QApplication>
#include <gtest/gtest.h>

TEST(Smoke, ApplicationRunsOffscreen)
{
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
