/*
 * Drives nb::Winsock against real loopback sockets and checks which events it raises, in what
 * order, and how State moves with them. Server plays the remote end and Events turns the control's
 * signals into short strings. A test then waits with qWaitFor, which runs the event loop that both
 * ends need. RemoteHost and RemotePort are set before Connect, and Close is what brings the
 * control back to sckClosed.
 */
#include "platform/winsock/Winsock.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A loopback server that answers every client with `reply` and then closes,
// or keeps it open.
class Server
{
public:
    explicit Server(QByteArray reply, bool close = true)
    {
        // Port 0 lets the system pick a free port, which tests read back with serverPort(), so
        // parallel runs do not clash.
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this, reply, close] {
            // One signal may stand for several waiting clients; nextPendingConnection returns null
            // when none is left.
            while (QTcpSocket* s = server.nextPendingConnection()) {
                last = s;
                s->write(reply);
                // disconnectFromHost first sends what is still buffered, so the reply reaches the
                // client before the close.
                if (close)
                    s->disconnectFromHost();
            }
        });
    }
    QTcpServer server;
    // Goes null if the socket is deleted; tests also use it as the sign that a client was
    // accepted.
    QPointer<QTcpSocket> last;
};

struct Events
{
    explicit Events(nb::Winsock& w)
    {
        QObject::connect(&w, &nb::Winsock::DataArrival, &w, [this](int32_t n) { log << QStringLiteral("data %1").arg(n); });
        QObject::connect(&w, &nb::Winsock::CloseEvent, &w, [this] { log << QStringLiteral("close"); });
        QObject::connect(&w, &nb::Winsock::Error, &w,
                         [this](int16_t number, const QString&, int32_t, const QString&, const QString&, int32_t,
                                bool* cancel) {
                             log << QStringLiteral("error %1").arg(number);
                             *cancel = true;
                         });
    }
    QStringList log;
};

TEST(Winsock, DeliversTheBytesThenTheClose)
{
    Server server("abcd");
    nb::Winsock w;
    Events events(w);
    QByteArray got;
    // TCP may deliver the four bytes in pieces, so they are joined here and the number of data
    // events is not checked.
    QObject::connect(&w, &nb::Winsock::DataArrival, &w, [&] {
        QByteArray piece;
        w.GetData(piece);
        got += piece;
    });
    w.RemoteHost = QStringLiteral("127.0.0.1");
    w.RemotePort = server.server.serverPort();
    EXPECT_EQ(w.State(), nb::Winsock::sckClosed);
    w.Connect();
    EXPECT_NE(w.State(), nb::Winsock::sckClosed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.log.contains(QStringLiteral("close")); }, 5000));
    EXPECT_EQ(got, QByteArray("abcd"));
    EXPECT_EQ(events.log.last(), QStringLiteral("close"));
    EXPECT_FALSE(events.log.join(' ').contains(QStringLiteral("error")));
    // A close from the remote end stops at sckClosing; the local Close below completes it.
    EXPECT_EQ(w.State(), nb::Winsock::sckClosing);
    w.Close();
    EXPECT_EQ(w.State(), nb::Winsock::sckClosed);
}

TEST(Winsock, RefusedConnectionRaisesAnErrorAndCanBeRetried)
{
    quint16 port = 0;
    {
        // The probe finds a free port and gives it up at the end of the block, so nothing listens
        // there and the connection is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    nb::Winsock w;
    Events events(w);
    w.RemoteHost = QStringLiteral("127.0.0.1");
    w.RemotePort = port;
    w.Connect();
    EXPECT_TRUE(events.log.isEmpty()); // never from inside the call
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.log.isEmpty(); }, 5000));
    EXPECT_EQ(events.log, QStringList{QStringLiteral("error %1").arg(nb::Winsock::sckConnectionRefused)});
    EXPECT_EQ(w.State(), nb::Winsock::sckError);
    w.Close();
    EXPECT_EQ(w.State(), nb::Winsock::sckClosed);

    // The same object connects again after Close; the host is kept and only the port changes.
    Server server("x");
    w.RemotePort = server.server.serverPort();
    w.Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.log.contains(QStringLiteral("close")); }, 5000));
}

TEST(Winsock, ConnectWhileOpenIsAnErrorFromTheEventLoop)
{
    Server server("", false);
    nb::Winsock w;
    Events events(w);
    w.RemoteHost = QStringLiteral("127.0.0.1");
    w.RemotePort = server.server.serverPort();
    w.Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.State() == nb::Winsock::sckConnected; }, 5000));
    w.Connect();
    EXPECT_TRUE(events.log.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.log.isEmpty(); }, 5000));
    EXPECT_EQ(events.log, QStringList{QStringLiteral("error %1").arg(nb::Winsock::sckAlreadyConnected)});
    w.Close();
}

TEST(Winsock, CloseDropsTheConnectionAndItsPendingEvents)
{
    Server server("", false);
    nb::Winsock w;
    Events events(w);
    w.RemoteHost = QStringLiteral("127.0.0.1");
    w.RemotePort = server.server.serverPort();
    w.Connect();
    // Waits for the server's side only, so the client may still have events queued when Close is
    // called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.last; }, 5000));
    w.Close();
    server.last->write("late");
    server.last->disconnectFromHost();
    // An event that must not come cannot be waited for, so this gives a late one time to show up.
    QTest::qWait(100);
    EXPECT_TRUE(events.log.isEmpty());
    // Starts filled, to show that GetData empties the buffer when there is nothing to read.
    QByteArray data("old");
    w.GetData(data);
    EXPECT_TRUE(data.isEmpty());
}

TEST(Winsock, BadPortIsAnError)
{
    nb::Winsock w;
    Events events(w);
    w.RemoteHost = QStringLiteral("127.0.0.1");
    // Above 65535, the highest TCP port; cut to 16 bits it would pass as 4464.
    w.RemotePort = 70000;
    w.Connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.log.isEmpty(); }, 2000));
    EXPECT_TRUE(events.log.first().startsWith(QStringLiteral("error ")));
    EXPECT_NE(w.State(), nb::Winsock::sckClosed);
}

} // namespace
