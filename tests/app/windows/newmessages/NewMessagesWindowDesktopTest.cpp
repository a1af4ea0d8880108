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

} // namespace
