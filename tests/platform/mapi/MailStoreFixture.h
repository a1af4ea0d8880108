#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// A fresh user for the local mail stores: HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME and MAIL point into a temporary folder (MAIL at a file that
// does not exist yet), and are put back afterwards.
class MailStoreHome
{
public:
    MailStoreHome();
    ~MailStoreHome();
    MailStoreHome(const MailStoreHome&) = delete;
    MailStoreHome& operator=(const MailStoreHome&) = delete;

    QString home() const { return m_dir.path(); }
    QString mailFile() const { return home() + QStringLiteral("/spool/user"); }

    // Writes bytes to a file below home (folders made as needed); returns its path.
    QString write(const QString& relative, const QByteArray& bytes) const;
    // A Maildir folder with cur/, new/ and tmp/.
    QString makeMaildir(const QString& relative) const;
    // ~/.thunderbird/profiles.ini and, for each profile, its folder with
    // Mail/Local Folders/Inbox holding inbox (when not empty).
    void thunderbird(const QByteArray& ini) const;

    // A small message; extra header lines go before the subject.
    static QByteArray message(const QByteArray& subject, const QByteArray& extraHeaders = {},
                              const QByteArray& body = "Hello there.\n");
    // An mbox entry: "From " line, the message, a blank line.
    static QByteArray mboxEntry(const QByteArray& msg);

private:
    QTemporaryDir m_dir;
    QList<QPair<QByteArray, QByteArray>> m_saved;
};

class MailStoreFixture : public ::testing::Test, public MailStoreHome
{
};
