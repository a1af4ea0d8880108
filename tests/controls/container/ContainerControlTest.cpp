#include "ContainerFixture.h"

#include "controls/container/PictureBox.h"
#include "controls/container/SubclassingService.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowTable.h"
#include "runtime/component/DispatchValue.h"
#include "runtime/values/RuntimeError.h"

using namespace zephContainers;

namespace {
// Builds a bag from name and value pairs, so a test can hand a control stored properties that no
// control has written.
nb::PropertyBag bagOf(std::initializer_list<std::pair<QString, QVariant>> values)
{
    nb::PropertyBag b;
    for (const auto& [k, v] : values)
        b.set(k, v);
    return b;
}
} // namespace

using ContainerControl = ContainerFixture;

TEST_F(ContainerControl, NewInstanceDefaults)
{
    make();
    EXPECT_FALSE(c->AutoSizeChildren());
    EXPECT_EQ(c->AutoSizeChildrenType(), asEvenHorz);
    EXPECT_EQ(c->BorderStyle(), None);
    EXPECT_EQ(c->BorderWidth(), 50);
    EXPECT_EQ(c->ChildSpacing(), 50);
    EXPECT_EQ(c->Caption(), QString());
    // In these two colours the high bit marks a system colour index, not an RGB value.
    EXPECT_EQ(c->FontColor(), 0x80000009u);
    EXPECT_EQ(c->BackColor(), 0x8000000Fu);
    EXPECT_TRUE(c->Font().bold());
    EXPECT_EQ(c->Font().pointSizeF(), 10);
    EXPECT_FALSE(c->Moveable());
    EXPECT_FALSE(c->Sizeable());
    EXPECT_FALSE(c->Splitter());
    EXPECT_NE(c->hwnd(), 0);
    EXPECT_EQ(c->getProperty(DispIds::hwnd).toInt(), c->hwnd());
    // A control made without the fixture shows its own starting size: 1920 / 15 = 128 and 1365 /
    // 15 = 91 pixels.
    zephContainers::ZephContainer fresh;
    EXPECT_EQ(fresh.size(), QSize(128, 91)) << "1920 x 1365 twips";
}

TEST_F(ContainerControl, SplitterIsMaskedByTheTypeWithoutNotice)
{
    make();
    // The type is still the default asEvenHorz, under which Splitter reads false even after being
    // set, and the attempt sends no notice.
    c->setSplitter(true);
    EXPECT_FALSE(c->Splitter());
    EXPECT_TRUE(notices.isEmpty());
    c->setAutoSizeChildrenType(asUnevenVert);
    c->setSplitter(true);
    EXPECT_TRUE(c->Splitter());
    notices.clear();
    c->setAutoSizeChildrenType(asEvenVert);
    // Going back to an even type turns Splitter off as a side effect; only the type itself is
    // announced, so a listener hears nothing about Splitter.
    EXPECT_FALSE(c->Splitter());
    EXPECT_EQ(notices, QStringList{QStringLiteral("AutoSizeChildrenType")});
}

struct Refusal {
    const char* name;
    nb::DispId id;
    QVariant value;
    // Whether the value is expected to be stored and announced; otherwise the property must keep
    // its old value.
    bool taken;
};

class SetterRefusals : public ContainerFixture, public ::testing::WithParamInterface<Refusal> {};

// Values go in by dispatch id, so the check covers that route as well as the setter's own rule. A
// refused value raises no error: the old value and the empty notice list are the only signs.
TEST_P(SetterRefusals, RefusedValuesAreDroppedSilently)
{
    make();
    const Refusal& r = GetParam();
    const QVariant before = c->getProperty(r.id);
    c->putProperty(r.id, r.value);
    if (r.taken) {
        EXPECT_EQ(c->getProperty(r.id).toInt(), r.value.toInt());
        EXPECT_EQ(notices, QStringList{QString::fromLatin1(r.name)});
    } else {
        EXPECT_EQ(c->getProperty(r.id), before);
        EXPECT_TRUE(notices.isEmpty());
    }
}

// Values are dropped either for being out of range or for equalling the current one, as with
// BorderWidth 50. Border width may be 0 while child spacing starts at 1, and a border style of 9
// is taken although the named styles end at 4.
INSTANTIATE_TEST_SUITE_P(
    Values, SetterRefusals,
    ::testing::Values(Refusal{"BorderWidth", DispIds::BorderWidth, QVariant::fromValue<qint16>(-1), false},
                      Refusal{"BorderWidth", DispIds::BorderWidth, QVariant::fromValue<qint16>(0), true},
                      Refusal{"BorderWidth", DispIds::BorderWidth, QVariant::fromValue<qint16>(50), false},
                      Refusal{"ChildSpacing", DispIds::ChildSpacing, QVariant::fromValue<qint16>(0), false},
                      Refusal{"ChildSpacing", DispIds::ChildSpacing, QVariant::fromValue<qint16>(1), true},
                      Refusal{"BorderStyle", DispIds::BorderStyle, QVariant::fromValue<qint32>(0), false},
                      Refusal{"BorderStyle", DispIds::BorderStyle, QVariant::fromValue<qint32>(9), true}));

TEST_F(ContainerControl, RepeatedSettersThatAlwaysRun)
{
    make();
    c->setAutoSizeChildren(true);
    // Repeating the same value still raises Resize and sends a notice, so this setter does not
    // compare with the old value.
    c->setAutoSizeChildren(true);
    EXPECT_EQ(events.count(QStringLiteral("Resize")), 2);
    EXPECT_EQ(notices.count(QStringLiteral("AutoSizeChildren")), 2);

    c->setCaption(QStringLiteral("Messages"));
    notices.clear();
    events.clear();
    // The caption setter does compare: an equal text brings neither a notice nor an event.
    c->setCaption(QStringLiteral("Messages"));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(events.isEmpty());
    c->setCaption(QStringLiteral("messages"));
    EXPECT_EQ(notices, QStringList{QStringLiteral("Caption")}) << "case-sensitive comparison";

    notices.clear();
    events.clear();
    // Setting the font to itself is announced and lays the control out again, unlike an equal
    // caption.
    c->setFont(c->Font());
    EXPECT_EQ(notices, QStringList{QStringLiteral("Font")});
    EXPECT_TRUE(events.contains(QStringLiteral("Resize")));
}

TEST_F(ContainerControl, FontColorRoundTripsAndDefaultIsLeftOut)
{
    make();
    nb::PropertyBag plain;
    c->WriteProperties(plain);
    // A value equal to the default is not written, so a missing FontColor has to be read back as
    // the default.
    EXPECT_FALSE(plain.contains(QStringLiteral("FontColor")));
    c->setFontColor(0x00FF00);
    nb::PropertyBag changed;
    c->WriteProperties(changed);
    ASSERT_TRUE(changed.contains(QStringLiteral("FontColor")));
    zephContainers::ZephContainer other(form.get());
    other.setSite(&site);
    other.ReadProperties(changed);
    EXPECT_EQ(other.FontColor(), 0x00FF00u);
}

TEST_F(ContainerControl, WriteOrderAndLowerCaseRead)
{
    // The name is stored in lower case and must still be found. Everything else is absent and
    // takes its default, such as type 1, which is asEvenHorz.
    const nb::PropertyBag stored = bagOf({{"caption", QStringLiteral("Only")}});
    make(&stored);
    EXPECT_EQ(c->Caption(), QStringLiteral("Only"));
    EXPECT_EQ(c->BorderWidth(), 50);
    EXPECT_EQ(c->AutoSizeChildrenType(), 1);
    EXPECT_FALSE(c->AutoSizeChildren());
    EXPECT_EQ(c->FontColor(), 0x80000009u);
    EXPECT_TRUE(c->subclassAttached());

    c->setSizeable(true);
    c->setBorderStyle(4);
    // The type has to be set before Splitter, because an even type would make Splitter read false.
    c->setAutoSizeChildrenType(4);
    c->setAutoSizeChildren(true);
    c->setBorderWidth(10);
    c->setChildSpacing(20);
    c->setSplitter(true);
    c->setBackColor(0xFF);
    c->setMoveable(true);
    c->setFontColor(0x10);
    nb::PropertyBag out;
    c->WriteProperties(out);
    QStringList names = out.names();
    names.removeAll(QStringLiteral("Font")); // equal to the ambient font or not, by platform fonts
    EXPECT_EQ(names, (QStringList{"Sizeable", "BorderStyle", "Caption", "AutoSizeChildrenType", "AutoSizeChildren",
                                  "BorderWidth", "ChildSpacing", "Splitter", "BackColor", "Moveable", "FontColor"}));
}

TEST_F(ContainerControl, EventArgumentsFlowBack)
{
    make();
    onEvent = [](const QString& name, QVariantList& args) {
        if (name == QLatin1String("HitTest"))
            args[2] = QVariant::fromValue<qint16>(3);
        if (name == QLatin1String("KeyPress"))
            args[0] = QVariant::fromValue<qint16>(0);
    };
    float x = 10, y = 20;
    int16_t hit = 0;
    c->onHitTest(x, y, hit);
    EXPECT_EQ(hit, 3);
    int16_t key = 65;
    c->onKeyPress(key);
    EXPECT_EQ(key, 0);
    events.clear();
    QTest::mouseClick(c, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(events, (QStringList{"MouseDown", "MouseUp", "Click"}));
}

TEST_F(ContainerControl, OwnSizeReachesTheResizeHandlerOnce)
{
    make();
    events.clear();
    c->resize(300, 150);
    EXPECT_EQ(events.count(QStringLiteral("Resize")), 1);
    // Setting this to false adds no Resize event, as the count of 1 at the end of the test shows.
    c->setAutoSizeChildren(false);

    // Deleting the control ends its subscription to its window's WM_SIZE. The
    // window's properties die with the window, so they are read while the
    // control's children go, after its own clean-up and before the window's end.
    const nb::Hwnd h = c->hwnd();
    const QByteArray clients = SubclassingService::ClientCountName(h, int32_t(nb::WindowMessages::Size));
    ASSERT_EQ(nb::WindowTable::instance().getProp(h, clients), 1) << "subscribed while it lives";
    ASSERT_TRUE(nb::WindowTable::instance().hasProp(h, SubclassingService::ProcName(h)));
    auto* probe = new QWidget(c);
    bool probed = false;
    bool clientLeft = true;
    // Starts at the value the test hopes for, so it proves nothing unless the handler ran; the
    // assertion on probed makes sure of that.
    bool procedureBack = true;
    QObject::connect(probe, &QObject::destroyed, [&] {
        probed = true;
        clientLeft = nb::WindowTable::instance().getProp(h, clients) > 0;
        procedureBack = !nb::WindowTable::instance().hasProp(h, SubclassingService::ProcName(h));
    });
    delete c;
    // The fixture must not be left holding a pointer to the deleted control.
    c = nullptr;
    ASSERT_TRUE(probed);
    EXPECT_FALSE(clientLeft) << "the control is no client of WM_SIZE any more";
    EXPECT_TRUE(procedureBack) << "the window's own procedure is back";
    EXPECT_EQ(events.count(QStringLiteral("Resize")), 1) << "no event raised while it went";
}

TEST_F(ContainerControl, BadStoredValueEndsTheReadKeepingWhatCameBefore)
{
    make();
    // Sizeable is read before BorderStyle, whose text cannot become a number. The read therefore
    // stops with Sizeable already set, BorderStyle still at its default 0 and the size
    // subscription not yet attached.
    const nb::PropertyBag bad = bagOf({{"Sizeable", true}, {"BorderStyle", QStringLiteral("etched")}});
    zephContainers::ZephContainer other(form.get());
    other.setSite(&site);
    EXPECT_THROW(other.ReadProperties(bad), nb::RuntimeError);
    EXPECT_TRUE(other.Sizeable());
    EXPECT_EQ(other.BorderStyle(), 0);
    EXPECT_FALSE(other.subclassAttached());
}
