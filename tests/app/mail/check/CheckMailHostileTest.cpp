/*
 * Runs the program's whole mail check against a misbehaving server and a sound one, once per entry
 * of the shared table of hostile cases. FirstFailure wraps the real client and is handed to the
 * settings window, so the check's calls pass through it while it keeps the first error. Afterwards
 * the test compares that error with the case's expected code and reason, and looks at the second
 * server and the message list for proof that the next account was served.
 */
#include "tests/app/mail/check/CheckMailFixture.h"
#include "tests/platform/pop3/HostilePop3Cases.h"

#include "app/tray/TrayWindow.h"
#include "app/windows/SettingsWindow.h"
#include "platform/pop3/Pop3Client.h"

#include <QAction>
#include <QElapsedTimer>

namespace {

using nbtest::HostilePop3Case;

// The real POP3 control, remembering the first call that failed and why:
// the check itself goes on past failures and later calls overwrite them.
class FirstFailure : public nb::Pop3Control
{
public:
    int32_t failedResult = 0;
    QString failedReason;

    void setHostName(const QString& host) override { m_real.setHostName(host); }
    QString hostName() const override { return m_real.hostName(); }
    void setPort(int32_t port) override { m_real.setPort(port); }
    int32_t port() const override { return m_real.port(); }
    void setUserName(const QString& user) override { m_real.setUserName(user); }
    QString userName() const override { return m_real.userName(); }
    void setPassword(const QString& password) override { m_real.setPassword(password); }
    void setTimeout(int16_t seconds) override { m_real.setTimeout(seconds); }
    int16_t timeout() const override { return m_real.timeout(); }
    // The comma operator runs the void call first and then yields 0, so after() has a value to
    // take and reads the result code of a finished call.
    void logIn() override { after((m_real.logIn(), 0)); }
    void setRequireTls(bool required) override { m_real.setRequireTls(required); }
    bool secured() const override { return m_real.secured(); }
    int32_t resultCode() const override { return m_real.resultCode(); }
    QString lastError() const override { return m_real.lastError(); }
    int32_t messageCount() override { return after(m_real.messageCount()); }
    void retrieveMessage(int16_t n) override { after((m_real.retrieveMessage(n), 0)); }
    void retrieveMessageNumber(int32_t n) override { after((m_real.retrieveMessageNumber(n), 0)); }
    // Not wrapped by after(): a failure in here is noted only if the result code is still set at
    // the next wrapped call.
    void prefetch(const QList<int32_t>& numbers) override { m_real.prefetch(numbers); }
    void parseMessage() override { after((m_real.parseMessage(), 0)); }
    QString messageId() override { return after(m_real.messageId()); }
    QString sender() override { return after(m_real.sender()); }
    QString subject() override { return after(m_real.subject()); }
    QString date() override { return after(m_real.date()); }
    QString body() override { return after(m_real.body()); }
    int64_t size() override { return after(m_real.size()); }
    void quit() override { after((m_real.quit(), 0)); }

private:
    template <typename T>
    T after(T value)
    {
        // A non-zero failedResult closes the record, so errors from later calls or from the second
        // account leave the first one in place.
        if (m_real.resultCode() != 0 && failedResult == 0) {
            failedResult = m_real.resultCode();
            failedReason = m_real.lastError();
        }
        return value;
    }
    nb::Pop3Client m_real;
};

class CheckMailHostile : public CheckMailFixture, public ::testing::WithParamInterface<HostilePop3Case>
{
};

// Two accounts, the first on a hostile server: the program's own check ends
// within the time-out plus a second, the control says why the first failed,
// the second account's mail is found and "Check Now" is back.
TEST_P(CheckMailHostile, TheNextAccountIsStillChecked)
{
    const HostilePop3Case& c = GetParam();
    nbtest::HostileServers servers(c);
    ASSERT_TRUE(servers.listening);

    auto control = std::make_unique<FirstFailure>();
    // Taken before the move below, because the test still needs the control after giving up
    // ownership.
    FirstFailure* pop3 = control.get();
    pop3->setTimeout(nbtest::HostileTimeout);
    program().Forms.Settings()->setPOP3(std::move(control));
    addAccount(servers.hostileHost, "ann", "secret");
    addAccount(servers.sound.hostAndPort(), "bob", "secret");

    QElapsedTimer clock;
    clock.start();
    check();
    // The time-out is in seconds and the clock in milliseconds: a time-out of 2 would allow 3000
    // ms for both accounts together.
    EXPECT_LE(clock.elapsed(), (nbtest::HostileTimeout + 1) * 1000);
    EXPECT_EQ(pop3->failedResult, c.result) << pop3->failedReason.toStdString();
    EXPECT_TRUE(pop3->failedReason.contains(QString::fromLatin1(c.reason), Qt::CaseInsensitive))
        << pop3->failedReason.toStdString();
    EXPECT_TRUE(servers.sound.receivedCommand("RETR 1"));
    bool found = false;
    // Searches the whole list, so the result does not depend on whether the first account added
    // records too.
    for (const NewMessage& m : state().NewMessages)
        found = found || m.Subject == "still here";
    EXPECT_TRUE(found);
    EXPECT_FALSE(program().Check().running());
    EXPECT_TRUE(program().Forms.Tray()->checkNowAction->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Table, CheckMailHostile, ::testing::ValuesIn(nbtest::hostilePop3Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
