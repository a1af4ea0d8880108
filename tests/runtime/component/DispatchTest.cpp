/*
 * Checks that a DispatchTable finds members by name and runs them by number, and that
 * DispatchValue converts variants to 16-bit integers and colours or raises an overflow. Members
 * are lambdas over a test's locals, so the effect of a call can be read there. Expected failures
 * go through errorOf, which turns a thrown RuntimeError into its number.
 */
#include "runtime/component/DispatchTable.h"
#include "runtime/component/DispatchValue.h"
#include "runtime/values/RuntimeError.h"
#include <gtest/gtest.h>

using nb::DispatchTable;
using nb::InvokeKind;
using nb::RuntimeError;

namespace {

// 0 stands for no error; exceptions of other types pass through and fail the test.
int errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        return e.Number;
    }
    return 0;
}

} // namespace

TEST(DispatchTable, RunsMembersByNumberAndFindsThemByName)
{
    int16_t value = 3;
    int calls = 0;
    DispatchTable t;
    t.addProperty(
        0x68030001, QStringLiteral("Value"), [&] { return nb::DispatchValue::fromInt16(value); },
        [&](const QVariant& v) { value = nb::DispatchValue::toInt16(v); });
    t.addMethod(-552, QStringLiteral("ShowAbout"), [&](QVariantList&) {
        ++calls;
        return QVariant();
    });
    EXPECT_EQ(t.idOfName(QStringLiteral("vALUE")), 0x68030001);
    EXPECT_EQ(t.idOfName(QStringLiteral("Nothing")), nb::StandardDispId::Unknown);

    QVariantList none;
    EXPECT_EQ(t.invoke(0x68030001, InvokeKind::PropertyGet, none).toInt(), 3);
    QVariantList one{QVariant(12)};
    t.invoke(0x68030001, InvokeKind::PropertyPut, one);
    EXPECT_EQ(value, 12);
    t.invoke(-552, InvokeKind::Method, none);
    EXPECT_EQ(calls, 1);
}

TEST(DispatchTable, RefusesWhatTheMemberDoesNotHave)
{
    DispatchTable t;
    // The empty setter makes the property read-only; a put then gives 438, the same as an unknown
    // number.
    t.addProperty(1, QStringLiteral("ReadOnly"), [] { return QVariant(1); }, {});
    t.addProperty(2, QStringLiteral("Value"), [] { return QVariant(1); }, [](const QVariant&) {});
    QVariantList none;
    QVariantList two{QVariant(1), QVariant(2)};
    QVariantList one{QVariant(1)};
    EXPECT_EQ(errorOf([&] { t.invoke(99, InvokeKind::PropertyGet, none); }), 438);
    EXPECT_EQ(errorOf([&] { t.invoke(1, InvokeKind::PropertyPut, one); }), 438);
    // A put takes exactly one argument, so both none and two give 450.
    EXPECT_EQ(errorOf([&] { t.invoke(2, InvokeKind::PropertyPut, none); }), 450);
    EXPECT_EQ(errorOf([&] { t.invoke(2, InvokeKind::PropertyPut, two); }), 450);
}

TEST(DispatchValue, SixteenBitArgumentsOverflowOutsideTheirRange)
{
    EXPECT_EQ(nb::DispatchValue::toInt16(QVariant(-32768)), -32768);
    EXPECT_EQ(nb::DispatchValue::toInt16(QVariant(32767)), 32767);
    EXPECT_EQ(errorOf([] { nb::DispatchValue::toInt16(QVariant(32768)); }), RuntimeError::Overflow);
    EXPECT_EQ(errorOf([] { nb::DispatchValue::toInt16(QVariant(-32769)); }), RuntimeError::Overflow);
    // Rounded to 32768 before the range check; cutting off the fraction would have given 32767 and
    // no error.
    EXPECT_EQ(errorOf([] { nb::DispatchValue::toInt16(QVariant(32767.5)); }), RuntimeError::Overflow);
    // True converts to -1, not to 1 as in C++.
    EXPECT_EQ(nb::DispatchValue::toInt16(QVariant(true)), -1);
    EXPECT_EQ(nb::DispatchValue::toColor(QVariant(uint(0x8000000Du))), 0x8000000Du);
    // One more than 32 bits can hold; cut to 32 bits it would silently become 0.
    EXPECT_EQ(errorOf([] { nb::DispatchValue::toColor(QVariant(qlonglong(0x100000000LL))); }), RuntimeError::Overflow);
}
