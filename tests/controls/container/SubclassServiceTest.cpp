#include "controls/container/SubclassingService.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowProcedures.h"
#include "platform/window/WindowTable.h"
#include "runtime/values/RuntimeError.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

using namespace zephContainers;
using nb::Hwnd;
using nb::WindowMessages;
using nb::WindowTable;

namespace {

// Shared by the window and the clients of a test; it outlives a single test, so SetUp has to empty
// it.
QList<QString> g_log;

// The window's own handling, so a test sees when the previous procedure runs.
class LoggingWidget : public QWidget {
protected:
    void resizeEvent(QResizeEvent*) override { g_log.append(QStringLiteral("previous")); }
};

// Records each call as name#message, such as A#5, and answers with a fixed result, by which a test
// can tell whose answer was returned.
class Client : public MessageHookClient {
public:
    Client(QString name, EWindowMessages response, int32_t result)
        : m_name(std::move(name)), m_result(result)
    {
        setMsgResponse(response);
    }
    int32_t WindowProc(int32_t, int32_t iMsg, int32_t, int32_t) override
    {
        g_log.append(m_name + QLatin1Char('#') + QString::number(iMsg));
        return m_result;
    }

private:
    QString m_name;
    int32_t m_result;
};

class SubclassService : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_log.clear();
        w.resize(100, 100);
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
        h = WindowTable::instance().handleOf(&w);
        // Showing the window can log resizes of its own, so the log is emptied a second time.
        g_log.clear();
    }
    int32_t prop(const QByteArray& name) { return WindowTable::instance().getProp(h, name); }
    bool has(const QByteArray& name) { return WindowTable::instance().hasProp(h, name); }
    // Sends the message directly to get its return value, which a resize through Qt does not hand
    // back.
    int32_t sendSize() { return nb::WindowProcedures::instance().sendMessage(h, WindowMessages::Size, 0, 0); }

    LoggingWidget w;
    Hwnd h = 0;
};

// Returns 0 if nothing was raised, and then leaves source and text untouched. Exceptions of other
// types pass through.
int32_t errorNumberOf(const std::function<void()>& f, QString* source = nullptr, QString* text = nullptr)
{
    try {
        f();
    } catch (const nb::RuntimeError& e) {
        if (source)
            *source = e.Source;
        if (text)
            *text = e.Description;
        return e.Number;
    }
    return 0;
}

} // namespace

TEST_F(SubclassService, PropertyNamesOfOneClient)
{
    Client a(QStringLiteral("A"), emrConsume, 0);
    SubclassingService::AttachMessage(&a, h, 5);
    const QByteArray n = QByteArray::number(h);
    EXPECT_TRUE(has(n));
    // Under C plus the handle is the window's count, under handle#5C the number of clients for
    // message 5, and under handle#5#1 the first client; slots count from 1. The bare handle names
    // the previous procedure.
    EXPECT_EQ(prop("C" + n), 1);
    EXPECT_EQ(prop(n + "#5C"), 1);
    EXPECT_EQ(prop(n + "#5#1"), a.pointer());
    EXPECT_EQ(SubclassingService::ClientName(1234, 5, 1), QByteArray("1234#5#1"));
    EXPECT_EQ(SubclassingService::ClientCountName(1234, 5), QByteArray("1234#5C"));
    EXPECT_EQ(SubclassingService::CountName(1234), QByteArray("C1234"));
    EXPECT_EQ(SubclassingService::ProcName(1234), QByteArray("1234"));
    SubclassingService::DetachMessage(&a, h, 5);
}

TEST_F(SubclassService, ConsumingClientGetsSizeAndPreviousNeverSeesIt)
{
    Client a(QStringLiteral("A"), emrConsume, 0);
    SubclassingService::AttachMessage(&a, h, 5);
    w.resize(150, 120);
    EXPECT_EQ(g_log, QList<QString>({QStringLiteral("A#5")}));
    // Other messages go straight to the previous procedure.
    g_log.clear();
    QTest::mouseClick(&w, Qt::LeftButton);
    // The widget logs resizes only, so the empty log shows that the click did not reach A.
    EXPECT_TRUE(g_log.isEmpty());
    SubclassingService::DetachMessage(&a, h, 5);
    w.resize(160, 120);
    EXPECT_EQ(g_log, QList<QString>({QStringLiteral("previous")}));
}

struct ResponseCase {
    EWindowMessages first;
    EWindowMessages second;
    QList<QString> log;
    bool resultIsSecond; // otherwise the previous procedure's
};

// Adds the parameter through WithParamInterface, because the fixture is already a Test and
// TestWithParam would bring in a second one.
class ResponseOrder : public SubclassService, public ::testing::WithParamInterface<ResponseCase> {};

TEST_P(ResponseOrder, PreviousRunsAtMostOnceWhereTheAnswersSay)
{
    const ResponseCase& c = GetParam();
    Client a(QStringLiteral("A"), c.first, 11);
    Client b(QStringLiteral("B"), c.second, 22);
    SubclassingService::AttachMessage(&a, h, 5);
    SubclassingService::AttachMessage(&b, h, 5);
    w.resize(170, 130);
    // Compared before sendSize, which makes the clients log once more.
    EXPECT_EQ(g_log, c.log);
    // Through SendMessage the previous procedure has no Qt event and answers 0.
    const int32_t r = sendSize();
    EXPECT_EQ(r, c.resultIsSecond ? 22 : 0);
    SubclassingService::DetachMessage(&b, h, 5);
    SubclassingService::DetachMessage(&a, h, 5);
}

// Clients run in the order they were attached. If the first asks for preprocessing, the previous
// procedure runs ahead of both and is not repeated. Otherwise the last answer decides: in the
// second row B asks for post-processing, so the previous procedure runs last and its 0 is
// returned; in the fourth row B consumes, which overrides A's wish, and 22 is returned.
INSTANTIATE_TEST_SUITE_P(
    Answers, ResponseOrder,
    ::testing::Values(
        ResponseCase{emrPreprocess, emrPostProcess, {"previous", "A#5", "B#5"}, true},
        ResponseCase{emrConsume, emrPostProcess, {"A#5", "B#5", "previous"}, false},
        ResponseCase{emrConsume, emrConsume, {"A#5", "B#5"}, true},
        ResponseCase{emrPostProcess, emrConsume, {"A#5", "B#5"}, true}));

TEST_F(SubclassService, SameClientTwiceRaises13082AndLeavesCountRaised)
{
    Client a(QStringLiteral("A"), emrConsume, 0);
    SubclassingService::AttachMessage(&a, h, 5);
    QString source, text;
    EXPECT_EQ(errorNumberOf([&] { SubclassingService::AttachMessage(&a, h, 5); }, &source, &text),
              int32_t(0x8004331A));
    EXPECT_EQ(text, QStringLiteral("Message already handled by another class"));
    EXPECT_EQ(source, QStringLiteral("zephcase.WindowProc"));
    // The window's count has already gone up when the duplicate is refused, while the message's
    // own count stays at 1. Detach is therefore called twice below, once for each attach.
    EXPECT_EQ(prop(SubclassingService::CountName(h)), 2);
    EXPECT_EQ(prop(SubclassingService::ClientCountName(h, 5)), 1);
    SubclassingService::DetachMessage(&a, h, 5);
    SubclassingService::DetachMessage(&a, h, 5);
}

TEST_F(SubclassService, ForeignAndDestroyedWindowsRaise)
{
    Client a(QStringLiteral("A"), emrConsume, 0);
    // A process ID other than the current one is what makes this window foreign.
    const Hwnd foreign = WindowTable::instance().registerForeignWindow(WindowTable::currentProcessId() + 1);
    QString text;
    EXPECT_EQ(errorNumberOf([&] { SubclassingService::AttachMessage(&a, foreign, 5); }, nullptr, &text),
              int32_t(0x8004331C));
    EXPECT_EQ(text, QStringLiteral("Can't modify external window"));
    WindowTable::instance().unregisterForeignWindow(foreign);

    auto* gone = new QWidget;
    // The handle has to be taken while the widget lives; after the delete it names no window.
    const Hwnd dead = WindowTable::instance().handleOf(gone);
    delete gone;
    EXPECT_EQ(errorNumberOf([&] { SubclassingService::AttachMessage(&a, dead, 5); }, nullptr, &text),
              int32_t(0x8004331B));
    EXPECT_EQ(text, QStringLiteral("Invalid window"));
    EXPECT_FALSE(SubclassingService::IsWindowLocal(dead));
}

TEST_F(SubclassService, DetachingAStrangerLeavesTheClientsAsTheyWere)
{
    Client a(QStringLiteral("A"), emrConsume, 0);
    Client b(QStringLiteral("B"), emrConsume, 0);
    Client stranger(QStringLiteral("S"), emrConsume, 0);
    SubclassingService::AttachMessage(&a, h, 5);
    SubclassingService::AttachMessage(&b, h, 5);
    // Clients are kept per message, so A's later detach from 5 leaves this attachment in place,
    // and it needs a detach of its own.
    SubclassingService::AttachMessage(&a, h, 15);
    SubclassingService::DetachMessage(&stranger, h, 5);
    EXPECT_EQ(prop(SubclassingService::ClientCountName(h, 5)), 2);
    EXPECT_EQ(prop(SubclassingService::ClientName(h, 5, 1)), a.pointer());
    EXPECT_EQ(prop(SubclassingService::ClientName(h, 5, 2)), b.pointer());
    // Removing the first moves the second down: no gaps.
    SubclassingService::DetachMessage(&a, h, 5);
    EXPECT_EQ(prop(SubclassingService::ClientCountName(h, 5)), 1);
    EXPECT_EQ(prop(SubclassingService::ClientName(h, 5, 1)), b.pointer());
    EXPECT_FALSE(has(SubclassingService::ClientName(h, 5, 2)));
    SubclassingService::DetachMessage(&b, h, 5);
    SubclassingService::DetachMessage(&a, h, 15);
}

TEST_F(SubclassService, DetachingTheOnlyClientRestoresThePreviousProcedure)
{
    auto& procs = nb::WindowProcedures::instance();
    // Read before the attach, to have something to compare with after the detach.
    const int32_t own = procs.windowProcedure(h);
    Client a(QStringLiteral("A"), emrConsume, 0);
    SubclassingService::AttachMessage(&a, h, 5);
    EXPECT_NE(procs.windowProcedure(h), own);
    SubclassingService::DetachMessage(&a, h, 5);
    EXPECT_EQ(procs.windowProcedure(h), own);
    EXPECT_FALSE(has(SubclassingService::ProcName(h)));
    EXPECT_FALSE(has(SubclassingService::CountName(h)));
    // The procedure and the window's count are removed, but the message's count remains as a
    // property with the value 0. A check for leftovers has to look at the value, not at whether
    // the property exists.
    EXPECT_TRUE(has(SubclassingService::ClientCountName(h, 5)));
    EXPECT_EQ(prop(SubclassingService::ClientCountName(h, 5)), 0);
}

TEST_F(SubclassService, DetachOnANeverSubclassedWindowKeepsItUsable)
{
    Client a(QStringLiteral("A"), emrConsume, 0);
    SubclassingService::DetachMessage(&a, h, 5);
    // The count must not drop below zero, because the attach that follows counts up from it.
    EXPECT_EQ(prop(SubclassingService::CountName(h)), 0);
    SubclassingService::AttachMessage(&a, h, 5);
    w.resize(111, 111);
    EXPECT_EQ(g_log, QList<QString>({QStringLiteral("A#5")}));
    SubclassingService::DetachMessage(&a, h, 5);
}

TEST_F(SubclassService, ClientDestroyedWithoutUnsubscribingIsSkipped)
{
    auto* a = new Client(QStringLiteral("A"), emrConsume, 0);
    SubclassingService::AttachMessage(a, h, 5);
    // The window's slot still names the deleted client. The message must pass it by and reach the
    // previous procedure, as if nobody had subscribed.
    delete a;
    w.resize(121, 121);
    EXPECT_EQ(g_log, QList<QString>({QStringLiteral("previous")}));
}

namespace {
// A client that unsubscribes from inside its own WindowProc.
class LeavingClient : public Client {
public:
    LeavingClient(QString name, EWindowMessages response, int32_t result, Hwnd hwnd)
        : Client(std::move(name), response, result), m_hwnd(hwnd)
    {
    }
    int32_t WindowProc(int32_t hwnd, int32_t iMsg, int32_t wParam, int32_t lParam) override
    {
        const int32_t r = Client::WindowProc(hwnd, iMsg, wParam, lParam);
        SubclassingService::DetachMessage(this, m_hwnd, iMsg);
        return r;
    }

private:
    Hwnd m_hwnd;
};
} // namespace

// The previous procedure is the one read as the message arrived: a last
// client answering emrPostProcess still gets it run after itself even when it
// unsubscribed meanwhile, as the only client or after another.
TEST_F(SubclassService, PostProcessingClientThatLeavesInsideItsWindowProcStillGetsThePrevious)
{
    for (bool alone : {true, false}) {
        g_log.clear();
        Client a(QStringLiteral("A"), emrConsume, 11);
        LeavingClient b(QStringLiteral("B"), emrPostProcess, 22, h);
        if (!alone)
            SubclassingService::AttachMessage(&a, h, 5);
        SubclassingService::AttachMessage(&b, h, 5);
        w.resize(alone ? 181 : 182, 131);
        const QList<QString> expected = alone ? QList<QString>{QStringLiteral("B#5"), QStringLiteral("previous")}
                                              : QList<QString>{QStringLiteral("A#5"), QStringLiteral("B#5"),
                                                               QStringLiteral("previous")};
        EXPECT_EQ(g_log, expected) << (alone ? "the only client" : "the second client");
        if (!alone)
            SubclassingService::DetachMessage(&a, h, 5);
        EXPECT_FALSE(has(SubclassingService::ProcName(h)));
    }
}
