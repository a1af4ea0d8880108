#include "platform/shell/DesktopEntryLink.h"

#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

namespace nb::shell {

QString DesktopEntryLink::escapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    // A blank needs \s only in front, where a reader would strip it after the "="; later blanks
    // stay as they are.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else if (c == QLatin1Char('\t'))
            out += QStringLiteral("\\t");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char(' ') && i == 0)
            out += QStringLiteral("\\s");
        else
            out += c;
    }
    return out;
}

QString DesktopEntryLink::quoteExecArgument(const QString& arg)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : arg) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        // Percent starts a field code in Exec, so it is doubled: 50% becomes "50%%".
        if (c == QLatin1Char('%')) {
            out += QStringLiteral("%%");
            continue;
        }
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

QString DesktopEntryLink::text() const
{
    QString exec = quoteExecArgument(m_target);
    if (!m_args.isEmpty()) {
        for (const QString& a : QProcess::splitCommand(m_args))
            exec += QLatin1Char(' ') + quoteExecArgument(a);
    }
    const QString name = m_name.isEmpty() ? QFileInfo(m_target).completeBaseName() : m_name;

    // The entry uses only keys of version 1.0, the version every validator
    // and desktop knows (Debian 12's desktop-file-validate rejects 1.5).
    QString t = QStringLiteral("[Desktop Entry]\nType=Application\nVersion=1.0\n");
    t += QStringLiteral("Name=") + escapeValue(name) + QLatin1Char('\n');
    if (!m_description.isEmpty())
        t += QStringLiteral("Comment=") + escapeValue(m_description) + QLatin1Char('\n');
    t += QStringLiteral("Exec=") + escapeValue(exec) + QLatin1Char('\n');
    if (!m_workDir.isEmpty())
        t += QStringLiteral("Path=") + escapeValue(m_workDir) + QLatin1Char('\n');
    if (!m_icon.isEmpty())
        t += QStringLiteral("Icon=") + escapeValue(m_icon) + QLatin1Char('\n');
    t += QStringLiteral("Terminal=false\n");
    t += QStringLiteral("X-Nimbrelle-ShowCommand=") + QString::number(m_showCmd) + QLatin1Char('\n');
    if (m_iconIndex != 0)
        t += QStringLiteral("X-Nimbrelle-IconIndex=") + QString::number(m_iconIndex) + QLatin1Char('\n');
    return t;
}

bool DesktopEntryLink::save(const QString& fileName) const
{
    if (fileName.isEmpty() || m_target.isEmpty())
        return false;
    // Returning before commit() discards the temporary file, so an existing entry survives a
    // failed write.
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text().toUtf8();
    if (f.write(bytes) != bytes.size())
        return false;
    return f.commit();
}

} // namespace nb::shell
