/*
 * Checks that a collection counts positions from 1, closes the gap on removal and throws a
 * RuntimeError for positions outside 1 to Count.
 */
#include "runtime/values/Collection.h"
#include <QString>
#include <gtest/gtest.h>

TEST(Collection, PositionsStartAtOne)
{
    nb::Collection<QString> c;
    c.Add(QStringLiteral("a"));
    c.Add(QStringLiteral("b"));
    c.Add(QStringLiteral("c"));
    ASSERT_EQ(c.Count(), 3);
    EXPECT_EQ(c(1), QStringLiteral("a"));
    EXPECT_EQ(c.Item(3), QStringLiteral("c"));
    // Removing position 2 of a, b, c moves c from 3 to 2.
    c.Remove(2);
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c(2), QStringLiteral("c"));
    QStringList seen;
    for (const QString& s : c)
        seen << s;
    EXPECT_EQ(seen, QStringList({"a", "c"}));
}

TEST(Collection, OutsideThePositionsIsSubscriptOutOfRange)
{
    nb::Collection<int> c;
    c.Add(5);
    // With one item, 0 and 2 lie just outside on either side.
    for (int bad : {0, 2, -1}) {
        try {
            (void)c.Item(bad);
            ADD_FAILURE() << bad;
        } catch (const nb::RuntimeError& e) {
            EXPECT_EQ(e.Number, nb::RuntimeError::SubscriptOutOfRange);
        }
    }
    // A refused removal must leave the contents alone.
    EXPECT_THROW(c.Remove(3), nb::RuntimeError);
    EXPECT_EQ(c.Count(), 1);
}
