#include "tests/support/DovecotServer.h"

#include "tests/support/StallDetector.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

#include <arpa/inet.h>
#include <csignal>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nbtest {

namespace {

bool writeFile(const QString& path, const QByteArray& data, QFile::Permissions perms)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = f.write(data) == data.size();
    f.close();
    // Set explicitly because the umask may have cut the rights of the new file, and dovecot's
    // processes under another user have to read it.
    f.setPermissions(perms);
    return ok;
}

// Tries a plain TCP connection and closes it at once; no TLS handshake takes place, so it serves
// both ports.
bool portAccepts(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// Alive and not a zombie left for a parent that does not reap.
bool processAlive(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray s = stat.readAll();
    // The command name stands in parentheses and may itself hold blanks or ')', so the search
    // starts from the end. In "12 (a b) Z 7" the state letter is two places after the last ')'.
    const qsizetype close = s.lastIndexOf(')');
    return close > 0 && close + 2 < s.size() && s.at(close + 2) != 'Z';
}

// Finds direct children by reading the parent id of each process in /proc. After the last ')' the
// fields are state and parent: "12 (x) S 7" splits into "S" and "7". A process that ends between
// listing and opening is skipped.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> kids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool ok = false;
        const qint64 p = e.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(p));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = stat.readAll();
        const qsizetype close = s.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = s.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            kids << p;
    }
    return kids;
}

// Port 0 lets the system choose. The port stays taken while holder listens, so a second holder
// alive at the same time gets another one.
quint16 freePort(QTcpServer& holder)
{
    holder.listen(QHostAddress::LocalHost, 0);
    return holder.serverPort();
}

} // namespace

DovecotServer::DovecotServer() : m_dir(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/nb-dovecot-XXXXXX"))
{
    // The mail processes run as nobody and must reach the maildirs.
    ::chmod(QFile::encodeName(m_dir->path()).constData(), 0755);
    QDir(m_dir->path()).mkpath(QStringLiteral("mail"));
    ::chmod(QFile::encodeName(m_dir->path() + "/mail").constData(), 0755);
    if (!makeCertificate())
        m_error = QStringLiteral("openssl could not make a certificate");
    // Writes an empty user list, so the file named in the configuration exists before the first
    // addUser.
    writeUsers();
}

DovecotServer::~DovecotServer()
{
    stop();
}

bool DovecotServer::makeCertificate()
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    const QString d = m_dir->path();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
             "-subj", "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout",
             d + "/key.pem", "-out", d + "/cert.pem"});
    return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString DovecotServer::certificatePath() const
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    return m_dir->path() + "/cert.pem";
}

QList<QSslCertificate> DovecotServer::caCertificates() const
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    return QSslCertificate::fromPath(certificatePath());
}

QString DovecotServer::hostAndPort() const
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString DovecotServer::tlsHostAndPort() const
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    return QStringLiteral("127.0.0.1:%1").arg(m_tlsPort);
}

QString DovecotServer::mailDir(const QString& user) const
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    return m_dir->path() + "/mail/" + user + "/Maildir";
}

void DovecotServer::addUser(const QString& name, const QString& password)
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    m_users.append({name, password});
    writeUsers();
    QDir().mkpath(mailDir(name) + "/new");
    QDir().mkpath(mailDir(name) + "/cur");
    QDir().mkpath(mailDir(name) + "/tmp");
    fixOwnership(m_dir->path() + "/mail/" + name);
}

void DovecotServer::writeUsers()
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    QByteArray text;
    for (const auto& [name, password] : m_users)
        text += name.toUtf8() + ":{PLAIN}" + password.toUtf8() + "::::::\n";
    // Written as a whole and renamed, so a running server never reads half.
    const QString tmp = m_dir->path() + "/users.tmp";
    writeFile(tmp, text, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    ::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(m_dir->path() + "/users").constData());
}

void DovecotServer::fixOwnership(const QString& path) const
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    const passwd* pw = ::getpwnam("nobody");
    const group* gr = ::getgrnam("nogroup");
    if (!pw || !gr)
        return;
    const auto own = [&](const QString& p) {
        if (::chown(QFile::encodeName(p).constData(), pw->pw_uid, gr->gr_gid) != 0) {
            // Not root: dovecot cannot run anyway; start() reports it.
        }
    };
    own(path);
    QDir dir(path);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& fi : entries) {
        if (fi.isDir())
            fixOwnership(fi.filePath());
        else
            own(fi.filePath());
    }
}

QString DovecotServer::addMessage(const QString& user, const QByteArray& message)
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    const QString name = QStringLiteral("%1.M%2P%3.nbtest")
                             .arg(QDateTime::currentSecsSinceEpoch())
                             .arg(++m_serial)
                             .arg(QCoreApplication::applicationPid());
    const QString path = mailDir(user) + "/new/" + name;
    QDir().mkpath(mailDir(user) + "/new");
    writeFile(path, message, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    fixOwnership(m_dir->path() + "/mail/" + user);
    return path;
}

void DovecotServer::addMessages(const QString& user, const QList<QByteArray>& messages)
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    QDir().mkpath(mailDir(user) + "/new");
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const QByteArray& m : messages) {
        const QString path = mailDir(user) + QStringLiteral("/new/%1.M%2P%3.nbtest")
                                                 .arg(now)
                                                 .arg(++m_serial)
                                                 .arg(QCoreApplication::applicationPid());
        writeFile(path, m, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    fixOwnership(m_dir->path() + "/mail/" + user);
}

void DovecotServer::clearMailbox(const QString& user)
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    QDir(m_dir->path() + "/mail/" + user).removeRecursively();
    QDir().mkpath(mailDir(user) + "/new");
    QDir().mkpath(mailDir(user) + "/cur");
    QDir().mkpath(mailDir(user) + "/tmp");
    fixOwnership(m_dir->path() + "/mail/" + user);
}

bool DovecotServer::writeConfig()
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    const QString d = m_dir->path();
    const QString conf = QStringLiteral(R"(base_dir = %1/run-%2
instance_name = nbtest-%2
protocols = pop3
listen = 127.0.0.1
log_path = %1/dovecot.log
auth_mechanisms = plain login
disable_plaintext_auth = no
auth_failure_delay = 0
ssl = yes
ssl_cert = <%1/cert.pem
ssl_key = <%1/key.pem
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%n %1/users
}
userdb {
  driver = static
  args = uid=nobody gid=nogroup home=%1/mail/%n
}
mail_location = maildir:~/Maildir
pop3_logout_format = top=%%t/%%p, retr=%%r/%%b, del=%%d/%%m, size=%%s, in=%%i, out=%%o
service pop3-login {
  inet_listener pop3 {
    port = %2
  }
  inet_listener pop3s {
    port = %3
    ssl = yes
  }
}
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
)")
                             .arg(d)
                             .arg(m_port)
                             .arg(m_tlsPort)
                             .replace(QLatin1String("%%"), QLatin1String("%"));
    // %n in the template above is dovecot's, not ours: QString::arg leaves it.
    return writeFile(d + "/dovecot.conf", conf.toUtf8(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup
                                                             | QFile::ReadOther);
}

bool DovecotServer::start()
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    if (m_pid > 0)
        return true;
    if (::geteuid() != 0) {
        m_error = QStringLiteral("dovecot needs root to start");
        return false;
    }
    for (int attempt = 0; attempt < 4; ++attempt) {
        {
            QTcpServer a, b;
            m_port = freePort(a);
            m_tlsPort = freePort(b);
        }
        if (!writeConfig()) {
            m_error = QStringLiteral("cannot write dovecot.conf");
            return false;
        }
        QProcess p;
        p.setStandardInputFile(QProcess::nullDevice());
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        p.start(QStringLiteral("dovecot"), {"-c", m_dir->path() + "/dovecot.conf"});
        if (!p.waitForFinished(20000) || p.exitCode() != 0) {
            m_error = QStringLiteral("dovecot did not start: %1").arg(logText().right(2000));
            continue;
        }
        QFile pidFile(QStringLiteral("%1/run-%2/master.pid").arg(m_dir->path()).arg(m_port));
        for (int i = 0; i < 250 && !pidFile.exists(); ++i)
            QThread::msleep(20);
        if (pidFile.open(QIODevice::ReadOnly))
            m_pid = pidFile.readAll().trimmed().toLongLong();
        bool up = false;
        for (int i = 0; i < 250 && m_pid > 0 && !up; ++i) {
            up = portAccepts(m_port) && portAccepts(m_tlsPort);
            if (!up)
                QThread::msleep(20);
        }
        if (up)
            return true;
        m_error = QStringLiteral("dovecot is not listening: %1").arg(logText().right(2000));
        stop();
    }
    return false;
}

void DovecotServer::stop()
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    if (m_pid <= 0)
        return;
    const QList<qint64> kids = childrenOf(m_pid);
    ::kill(static_cast<pid_t>(m_pid), SIGKILL);
    for (const qint64 k : kids)
        ::kill(static_cast<pid_t>(k), SIGKILL);
    for (int i = 0; i < 150 && processAlive(m_pid); ++i)
        QThread::msleep(10);
    for (const qint64 k : kids) {
        for (int i = 0; i < 50 && processAlive(k); ++i)
            QThread::msleep(10);
    }
    m_pid = 0;
}

DovecotServer::SessionTotals DovecotServer::sessionTotals(const QString& user) const
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    static const QRegularExpression re(
        QStringLiteral("top=(\\d+)/\\d+, retr=(\\d+)/\\d+, del=\\d+/\\d+, size=\\d+, in=(\\d+), out=(\\d+)"));
    SessionTotals t;
    const QString who = QStringLiteral("pop3(%1)").arg(user);
    const QStringList lines = logText().split(u'\n');
    for (const QString& line : lines) {
        if (!user.isEmpty() && !line.contains(who))
            continue;
        const auto m = re.match(line);
        if (!m.hasMatch())
            continue;
        ++t.sessions;
        t.downloads += m.captured(1).toInt() + m.captured(2).toInt();
        t.bytesIn += m.captured(3).toLongLong();
        t.bytesOut += m.captured(4).toLongLong();
    }
    return t;
}

DovecotServer::SessionTotals DovecotServer::waitForSessions(int sessions, const QString& user, int timeoutMs) const
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    SessionTotals t = sessionTotals(user);
    for (int waited = 0; t.sessions < sessions && waited < timeoutMs; waited += 10) {
        QThread::msleep(10);
        t = sessionTotals(user);
    }
    return t;
}

QString DovecotServer::logText() const
{
    // The test's own set-up and reading of the server, not the program's.
    const ExcusedWait testsOwn;
    QFile f(m_dir->path() + "/dovecot.log");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace nbtest
