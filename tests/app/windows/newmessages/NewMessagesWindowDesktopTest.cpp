// The new-messages window under a real window manager (openbox on a private
// Xvfb display): the stored lengths are those of the framed window, so the
// window opens at its stored outer size and keeps it over restarts.
#include "app/program/ProgramState.h"
#include "app/windows/NewMessagesWindow.h"
#include "app/settings/ProgramSettings.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/values/Twips.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Whether a window manager has taken the display (it sets the root's check window).
bool windowManagerRunning()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    xprop.waitForFinished(5000);
    return xprop.readAllStandardOutput().contains("window id");
}

class FrmMessagesDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
        ASSERT_TRUE(registry.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {QStringLiteral("zephcase")}));
        ASSERT_TRUE(windowManagerRunning());
    }
    // One start of the window: opened, framed by the window manager, closed.
    QRect openAndClose()
    {
        NewMessagesWindow w(state, [] {});
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        // The frame comes from the window manager, after the window is mapped.
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.frameGeometry().size() != w.size(); }, 5000));
        QTest::qWait(300);
        const QRect outer = w.frameGeometry();
        w.close();
        return outer;
    }
    static QString setting(const char* key) { return ProgramSettings::ReadSetting("Setup", QString::fromLatin1(key), "<none>"); }

    QTemporaryDir config;
    nb::TemporaryComponentRegistry registry;
    ProgramState state;
};

// One window manager for the display, started before the first window.
class Openbox : public ::testing::Environment
{
public:
    void SetUp() override
    {
        wm.setProgram(QStringLiteral("openbox"));
        wm.setArguments({QStringLiteral("--sm-disable")});
        wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        wm.start();
        ASSERT_TRUE(wm.waitForStarted(5000));
        for (int i = 0; i < 200 && !windowManagerRunning(); ++i)
            QTest::qWait(25);
    }
    void TearDown() override
    {
        wm.terminate();
        if (!wm.waitForFinished(3000))
            wm.kill();
    }
    QProcess wm;
};
const auto* const openbox = ::testing::AddGlobalTestEnvironment(new Openbox);

TEST_F(FrmMessagesDesktop, TheFramedWindowKeepsItsStoredSizeOverRestarts)
{
    const QSize defaults(nb::Twips::toPixelsX(7000), nb::Twips::toPixelsY(4000));
    const QRect first = openAndClose();
    EXPECT_EQ(first.size(), defaults) << "the default is the outer size, frame included";
    const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
    EXPECT_LE((first.center() - centre).manhattanLength(), 4);
    const QString width = setting("MesWidth"), height = setting("MesHeight");
    const QString left = setting("MesLeft"), top = setting("MesTop");
    for (int start = 2; start <= 4; ++start) {
        SCOPED_TRACE(start);
        EXPECT_EQ(openAndClose(), first);
        EXPECT_EQ(setting("MesWidth"), width);
        EXPECT_EQ(setting("MesHeight"), height);
        EXPECT_EQ(setting("MesLeft"), left);
        EXPECT_EQ(setting("MesTop"), top);
    }
}

TEST_F(FrmMessagesDesktop, AStoredGeometryIsTheFramedWindowsPlace)
{
    ProgramSettings::WriteSetting("Setup", "MesWidth", "6000");
    ProgramSettings::WriteSetting("Setup", "MesHeight", "4500");
    ProgramSettings::WriteSetting("Setup", "MesLeft", "1500");
    ProgramSettings::WriteSetting("Setup", "MesTop", "900");
    const QRect outer = openAndClose();
    EXPECT_EQ(outer, QRect(nb::Twips::toPixelsX(1500), nb::Twips::toPixelsY(900), nb::Twips::toPixelsX(6000),
                           nb::Twips::toPixelsY(4500)));
    EXPECT_EQ(openAndClose(), outer);
}

// Where the user left the window on a wide desktop, also beyond 32767
// twips (some 2,184 pixels): place and size come back after a restart.
struct WidePlace {
    const char* name;
    QRect outer; // pixels, frame included
};

class FrmMessagesWide : public FrmMessagesDesktop, public ::testing::WithParamInterface<WidePlace> {};

TEST_P(FrmMessagesWide, APlaceAndSizeOnAWideScreenSurviveARestart)
{
    const QRect want = GetParam().outer;
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    if (!avail.contains(want))
        GTEST_SKIP() << "needs a screen of 3840 x 1200 (NB_XVFB_SCREEN)";
    {
        // The user moves and sizes the window, then closes it.
        NewMessagesWindow w(state, [] {});
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        // Framed, and fitted to its default outer size.
        const QSize defaults(nb::Twips::toPixelsX(7000), nb::Twips::toPixelsY(4000));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return w.frameGeometry().size() != w.size() && w.frameGeometry().size() == defaults; }, 5000));
        const QSize frame = w.frameGeometry().size() - w.size();
        w.resize(want.size() - frame);
        w.move(want.topLeft());
        ASSERT_TRUE(QTest::qWaitFor([&] { return w.frameGeometry() == want; }, 5000))
            << "the window manager did not take it: " << w.frameGeometry().x() << "," << w.frameGeometry().y() << " "
            << w.frameGeometry().width() << "x" << w.frameGeometry().height();
        w.close();
    }
    EXPECT_EQ(setting("MesLeft").toDouble(), nb::Twips::fromPixelsX(want.x()));
    EXPECT_EQ(setting("MesWidth").toDouble(), nb::Twips::fromPixelsX(want.width()));
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(start);
        EXPECT_EQ(openAndClose(), want);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FrmMessagesWide,
                         ::testing::Values(WidePlace{"FarRight", QRect(3000, 200, 600, 400)},
                                           WidePlace{"Wide", QRect(100, 100, 2500, 800)},
                                           WidePlace{"WideAndRight", QRect(1200, 300, 2600, 850)}),
                         [](const ::testing::TestParamInfo<WidePlace>& info) { return std::string(info.param.name); });

// A place on no screen (stored on a screen since removed, or far off): the
// window opens whole on the nearest screen, at the edge it was beyond.
TEST_F(FrmMessagesDesktop, APlaceOffEveryScreenOpensOnTheNearest)
{
    const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    const int w = 600, h = 400;
    ProgramSettings::WriteSetting("Setup", "MesWidth", QString::number(nb::Twips::fromPixelsX(w)));
    ProgramSettings::WriteSetting("Setup", "MesHeight", QString::number(nb::Twips::fromPixelsY(h)));
    ProgramSettings::WriteSetting("Setup", "MesLeft", QString::number(nb::Twips::fromPixelsX(avail.right() + 2000)));
    ProgramSettings::WriteSetting("Setup", "MesTop", QString::number(nb::Twips::fromPixelsY(avail.top() + 150)));
    const QRect right = openAndClose();
    EXPECT_TRUE(avail.contains(right)) << right.x() << "," << right.y();
    EXPECT_EQ(right.right(), avail.right());
    EXPECT_EQ(right.top(), avail.top() + 150) << "the edge on a screen is kept";
    EXPECT_EQ(right.size(), QSize(w, h));

    ProgramSettings::WriteSetting("Setup", "MesLeft", QString::number(nb::Twips::fromPixelsX(avail.left() + 300)));
    ProgramSettings::WriteSetting("Setup", "MesTop", QString::number(nb::Twips::fromPixelsY(avail.bottom() + 5000)));
    const QRect below = openAndClose();
    EXPECT_TRUE(avail.contains(below)) << below.x() << "," << below.y();
    EXPECT_EQ(below.bottom(), avail.bottom());
    EXPECT_EQ(below.left(), avail.left() + 300);
}

} // namespace
