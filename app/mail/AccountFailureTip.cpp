/*
 * Turns the outcome of an account's mail check into one short line of the form "name: reason". The
 * three account-specific entry points each pick a fixed reason and pass it to compose, which
 * chooses a name to show and fits the line to MaxLength. Nothing is stored between calls.
 */
#include "app/mail/AccountFailureTip.h"

#include "app/settings/Account.h"
#include "platform/pop3/OneLineText.h"
#include "platform/pop3/Pop3Result.h"

namespace {

// The error text only selects among fixed phrases and is never copied into the result. It is
// matched by wording, so a reworded message falls through to the general phrase of its code.
QString loginReason(int32_t code, const QString& error)
{
    switch (code) {
    case nb::Pop3AuthFailed:
        return QStringLiteral("wrong user name or password");
    case nb::Pop3TlsFailed:
        // An account that has had TLS met a server without it (perhaps a
        // man in the middle that struck STLS out).
        if (error.contains(QLatin1String("no longer offers a secure connection"), Qt::CaseInsensitive))
            return QStringLiteral("server no longer offers a secure connection");
        // A certificate error names the certificate; otherwise the handshake
        // failed or the server would not secure the session.
        return error.contains(QLatin1String("certificate"), Qt::CaseInsensitive)
                   ? QStringLiteral("certificate not trusted")
                   : QStringLiteral("secure connection failed");
    case nb::Pop3ConnectFailed:
        if (error.contains(QLatin1String("not found"), Qt::CaseInsensitive) ||
            error.contains(QLatin1String("Not a server name")))
            return QStringLiteral("server name unknown");
        if (error.contains(QLatin1String("refused"), Qt::CaseInsensitive))
            return QStringLiteral("connection refused");
        return QStringLiteral("server not reached");
    case nb::Pop3Timeout:
        return QStringLiteral("no answer from the server");
    case nb::Pop3ConnectionLost:
        return QStringLiteral("server closed the connection");
    default:
        return QStringLiteral("server error");
    }
}

} // namespace

QString AccountFailureTip::forLogIn(const Account& account, int32_t code, const QString& error)
{
    return compose(account, loginReason(code, error));
}

QString AccountFailureTip::forLockedPassword(const Account& account)
{
    return compose(account, QStringLiteral("password locked, no key opens it"));
}

QString AccountFailureTip::forClearText(const Account& account)
{
    return compose(account, QStringLiteral("password sent unencrypted"));
}

// Bypasses compose because no account is involved; the fixed text is well within the limit.
QString AccountFailureTip::offline()
{
    return QStringLiteral("Offline: mail not checked");
}

QString AccountFailureTip::compose(const Account& account, const QString& reason)
{
    QString name = nb::OneLineText::clean(account.Description).simplified();
    if (name.isEmpty())
        name = account.Username + QLatin1Char('@') + account.Server;
    // A name that holds the password (typed into the wrong box) is not shown.
    if (!account.Password.isEmpty() && name.contains(account.Password))
        name = account.Server;
    // The fallback is tested again, since the server field may contain the password too.
    if (!account.Password.isEmpty() && name.contains(account.Password))
        name = QStringLiteral("An account");
    const QString separator = QStringLiteral(": ");
    // For "wrong user name or password" (27 characters) plus the separator (2), room is 34. A
    // longer name keeps its first 31 characters and gains three dots, giving exactly 63. The
    // longest reason here has 43 characters and leaves 18.
    const int room = MaxLength - int(reason.size() + separator.size());
    if (name.size() > room)
        name = name.left(std::max(0, room - 3)) + QStringLiteral("...");
    return name + separator + reason;
}
