#include "tests/app/character/ProgramFixture.h"

#include "app/character/ProgramCharacter.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/NewMessagesWindow.h"
#include "runtime/values/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

namespace {

const QRect LeftScreen(0, 0, 1280, 1024);
const QRect RightScreen(1280, 0, 1920, 1080);

class TwoScreens : public ProgramFixture
{
protected:
    void SetUp() override
    {
        const QList<QScreen*> screens = QGuiApplication::screens();
        ASSERT_EQ(screens.size(), 2) << "run with the two-screen configuration";
        ASSERT_EQ(screens[0]->geometry(), LeftScreen);
        ASSERT_EQ(screens[1]->geometry(), RightScreen);
    }
    // The new-messages window opened with a stored outer place of 400 x 300
    // pixels at `corner`; its outer frame once it is on the screen.
    QRect openMessagesAt(const QPoint& corner)
    {
        store(QStringLiteral("MesWidth"), QString::number(nb::Twips::fromPixelsX(400)));
        store(QStringLiteral("MesHeight"), QString::number(nb::Twips::fromPixelsY(300)));
        store(QStringLiteral("MesLeft"), QString::number(nb::Twips::fromPixelsX(corner.x())));
        store(QStringLiteral("MesTop"), QString::number(nb::Twips::fromPixelsY(corner.y())));
        NewMessagesWindow w(program().State, [] {});
        w.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.frameGeometry().size() == QSize(400, 300); }, 5000));
        return w.frameGeometry();
    }
};

TEST_F(TwoScreens, TheMessagesWindowOpensOnTheSecondMonitorWhereItWasLeft)
{
    EXPECT_EQ(openMessagesAt(QPoint(3000, 300)), QRect(3000, 300, 400, 300));
    EXPECT_EQ(openMessagesAt(QPoint(1300, 20)), QRect(1300, 20, 400, 300));
}

struct OffScreen
{
    const char* what;
    QPoint stored;
    QRect opens;
};

class TwoScreensOff : public TwoScreens, public ::testing::WithParamInterface<OffScreen>
{
};

void PrintTo(const OffScreen& c, std::ostream* os) { *os << c.what; }

TEST_P(TwoScreensOff, APlaceOnNoMonitorOpensOnTheNearest)
{
    EXPECT_EQ(openMessagesAt(GetParam().stored), GetParam().opens) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Places, TwoScreensOff,
    ::testing::Values(OffScreen{"beyond the right monitor", QPoint(4000, 100), QRect(2800, 100, 400, 300)},
                      OffScreen{"below the left monitor", QPoint(100, 1500), QRect(100, 724, 400, 300)},
                      OffScreen{"below the right monitor", QPoint(2000, 2000), QRect(2000, 780, 400, 300)},
                      OffScreen{"left of both", QPoint(-3000, 500), QRect(0, 500, 400, 300)},
                      OffScreen{"above the right monitor", QPoint(2500, -900), QRect(2500, 0, 400, 300)}));

TEST_F(TwoScreens, TheCharacterGoesBackToTheSecondMonitor)
{
    program().Forms.Settings();
    program().Character().LoadAgentCharacter();
    ASSERT_TRUE(program().State.CharacterLoaded);
    const struct {
        int x, y;
        bool moves;
    } cases[] = {{2500, 500, true}, {3200, 1080, true}, {3201, 500, false}, {2500, 1081, false}, {100, 1050, false}};
    for (const auto& c : cases) {
        program().State.CharacterX = int16_t(c.x);
        program().State.CharacterY = int16_t(c.y);
        agent()->log.clear();
        program().Character().MoveCharacterToSavedPosition();
        const QStringList moved{"Stop", QStringLiteral("MoveTo %1,%2").arg(c.x).arg(c.y)};
        EXPECT_EQ(agent()->log, c.moves ? moved : QStringList{}) << c.x << "," << c.y;
    }
}

} // namespace
