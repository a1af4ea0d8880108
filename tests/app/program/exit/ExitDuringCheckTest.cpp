// Exit asked for while a check waits on a server that takes the connection
// and never answers: the program ends, and its event loop runs throughout
// (the fixture's stall detector watches it).
#include "tests/app/character/ProgramFixture.h"

#include "app/mail/MailCheck.h"
#include "app/program/ProgramExit.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"

#include <QAction>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

class ExitDuringCheck : public ProgramFixture
{
};

TEST_F(ExitDuringCheck, EndsTheProgramWhileTheServerSaysNothing)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> kept;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection())
            kept << s;
    });
    ProgramState& s = program().State;
    program().Forms.Settings();
    program().Forms.Tray()->InitSystemTray();
    Account a;
    a.Description = "Home";
    a.Server = QStringLiteral("127.0.0.1:%1").arg(silent.serverPort());
    a.Username = "ann";
    a.Password = "secret";
    a.Include = 1;
    s.Accounts.Add(a);
    settle();

    bool checking = false;
    QTimer::singleShot(500, [&] {
        checking = program().Check().running();
        program().Forms.Tray()->exitAction->trigger();
    });
    program().Check().CheckMail();
    EXPECT_TRUE(checking) << "the exit came during the check";
    ASSERT_TRUE(waitFor([&] { return ended > 0; }, 60000));
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(kept.isEmpty()) << "the check reached the server";
}

} // namespace
