#include "ContainerFixture.h"

#include "runtime/component/DispatchValue.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <functional>
#include <vector>

using namespace zephContainers;

namespace {

using EventMaker = std::function<QEvent*(QWidget*)>;

EventMaker mouse(QEvent::Type type)
{
    return [type](QWidget*) -> QEvent* {
        const QPointF at(5, 5);
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        return new QMouseEvent(type, at, at, Qt::LeftButton, held, Qt::NoModifier);
    };
}

EventMaker key(QEvent::Type type, int qtKey, const QString& text = QString(),
               Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return [=](QWidget*) -> QEvent* { return new QKeyEvent(type, qtKey, mods, text); };
}

// What a host's user does, as the events the control's window receives; the
// sequence stops where the control is gone.
struct UnloadCase {
    const char* name;
    const char* unloadOn; // the event whose handler unloads the form
    std::vector<EventMaker> input;
    QStringList raised; // what the host saw: to the unloading event, then Hide as the form goes
};

} // namespace

class UnloadInHandler : public ContainerFixture, public ::testing::WithParamInterface<UnloadCase> {};

// A host's handler may unload the form and the control with it; the control
// then raises nothing more and touches nothing of itself (the sanitizer build
// reports any use after the free).
TEST_P(UnloadInHandler, TheControlStopsWhereTheHostUnloadedIt)
{
    const UnloadCase& tc = GetParam();
    make();
    events.clear();
    const QString unloadOn = QString::fromLatin1(tc.unloadOn);
    onEvent = [&](const QString& name, QVariantList&) {
        if (name == unloadOn && form) {
            c = nullptr;
            form.reset();
        }
    };
    QPointer<QWidget> target(c);
    for (const EventMaker& make : tc.input) {
        if (!target)
            break;
        std::unique_ptr<QEvent> e(make(target));
        QCoreApplication::sendEvent(target, e.get());
    }
    EXPECT_FALSE(target) << tc.name << ": the handler unloaded the form";
    EXPECT_EQ(events, tc.raised) << tc.name;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UnloadInHandler,
    ::testing::Values(
        UnloadCase{"click", "MouseUp",
                   {mouse(QEvent::MouseButtonPress), mouse(QEvent::MouseButtonRelease)},
                   {"MouseDown", "MouseUp", "Hide"}},
        UnloadCase{"typed letter", "KeyDown",
                   {key(QEvent::KeyPress, Qt::Key_A, QStringLiteral("a"))},
                   {"KeyDown", "Hide"}},
        UnloadCase{"double click", "DblClick",
                   {mouse(QEvent::MouseButtonPress), mouse(QEvent::MouseButtonRelease),
                    mouse(QEvent::MouseButtonDblClick), mouse(QEvent::MouseButtonRelease)},
                   {"MouseDown", "MouseUp", "Click", "DblClick", "Hide"}},
        UnloadCase{"released key", "KeyUp",
                   {key(QEvent::KeyPress, Qt::Key_B, QStringLiteral("b")),
                    key(QEvent::KeyRelease, Qt::Key_B, QStringLiteral("b"))},
                   {"KeyDown", "KeyPress", "KeyUp", "Hide"}}),
    [](const ::testing::TestParamInfo<UnloadCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });

using ContainerEvents = ContainerFixture;

// The Paint event of a window-system paint reaches the host right after the
// paint, where unloading the form is safe; the paint itself is whole.
TEST_F(ContainerEvents, HostUnloadingTheFormInPaintEndsThePaint)
{
    make();
    c->setBorderStyle(Single);
    events.clear();
    int paintsSeen = 0;
    onEvent = [&](const QString& name, QVariantList&) {
        if (name == QLatin1String("Paint") && form) {
            ++paintsSeen;
            c = nullptr;
            form.reset();
        }
    };
    QPointer<ZephContainer> target(c);
    target->repaint();
    target->repaint();
    ASSERT_TRUE(target) << "nothing of the host's ran inside the paint";
    EXPECT_TRUE(events.isEmpty());
    const QImage painted = target->grab().toImage();
    EXPECT_NE(painted.pixelColor(0, 100), painted.pixelColor(100, 100)) << "the control painted its frame";
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.isNull(); }, 2000));
    EXPECT_EQ(events, (QStringList{"Paint", "Hide"})) << "one Paint for the burst of paints";
    EXPECT_EQ(paintsSeen, 1);
}

// Code of the host that runs during the layout of a paint (here the layout's
// event hook) may unload the form too: the paint then ends at once.
TEST_F(ContainerEvents, FormUnloadedByTheLayoutInsideAPaintEndsThePaint)
{
    make();
    child(0, 0, 100, 100);
    c->setAutoSizeChildren(true);
    QPointer<ZephContainer> target(c);
    c->onProcessEvents = [&] {
        if (form) {
            c = nullptr;
            form.reset();
        }
    };
    QPaintEvent paint(QRect(0, 0, 10, 10));
    QCoreApplication::sendEvent(target, &paint);
    EXPECT_FALSE(target);
}

TEST_F(ContainerEvents, ADoubleClickRaisesOneClick)
{
    make();
    events.clear();
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        std::unique_ptr<QEvent> e(mouse(t)(c));
        QCoreApplication::sendEvent(c, e.get());
    }
    EXPECT_EQ(events, (QStringList{"MouseDown", "MouseUp", "Click", "DblClick", "MouseUp"}));
    // The next single click is a click again.
    events.clear();
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(events, (QStringList{"MouseDown", "MouseUp", "Click"}));
}

namespace {
struct KeyCase {
    int qtKey;
    Qt::KeyboardModifiers mods;
    int16_t keyCode;
    int16_t shift;
};
} // namespace

class ContainerKeys : public ContainerFixture, public ::testing::WithParamInterface<KeyCase> {};

// KeyDown and KeyUp carry the runtime's virtual-key codes.
TEST_P(ContainerKeys, KeyDownAndKeyUpCarryTheVirtualKeyCode)
{
    const KeyCase& k = GetParam();
    make();
    QList<std::pair<QString, QVariantList>> seen;
    onEvent = [&](const QString& name, QVariantList& args) {
        if (name == QLatin1String("KeyDown") || name == QLatin1String("KeyUp"))
            seen.append({name, args});
    };
    QKeyEvent down(QEvent::KeyPress, k.qtKey, k.mods);
    QCoreApplication::sendEvent(c, &down);
    QKeyEvent up(QEvent::KeyRelease, k.qtKey, k.mods);
    QCoreApplication::sendEvent(c, &up);
    ASSERT_EQ(seen.size(), 2);
    for (const auto& [name, args] : seen) {
        EXPECT_EQ(nb::DispatchValue::toInt16(args.value(0)), k.keyCode) << name.toStdString() << " key " << k.qtKey;
        EXPECT_EQ(nb::DispatchValue::toInt16(args.value(1)), k.shift) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, ContainerKeys,
                         ::testing::Values(KeyCase{Qt::Key_F1, Qt::NoModifier, 0x70, 0},
                                           KeyCase{Qt::Key_Left, Qt::NoModifier, 0x25, 0},
                                           KeyCase{Qt::Key_Return, Qt::NoModifier, 0x0D, 0},
                                           KeyCase{Qt::Key_Escape, Qt::NoModifier, 0x1B, 0},
                                           KeyCase{Qt::Key_Shift, Qt::NoModifier, 0x10, 1}, // Qt counts the key itself
                                           KeyCase{Qt::Key_Delete, Qt::ControlModifier, 0x2E, 2},
                                           KeyCase{Qt::Key_A, Qt::NoModifier, 0x41, 0},
                                           KeyCase{Qt::Key_7, Qt::AltModifier, 0x37, 4}));
