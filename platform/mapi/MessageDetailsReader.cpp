#include "platform/mapi/MessageDetailsReader.h"
#include "platform/settings/RegularFile.h"

#include "platform/mapi/LineReader.h"
#include "platform/pop3/EncodedWords.h"
#include "platform/pop3/MailDate.h"
#include "platform/pop3/MimeMessageReader.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

namespace nb {

QString MessageDetailsReader::displayName(const QString& from)
{
    QString v = from.trimmed();
    // The last '<' opens the address, since a quoted name may hold one itself: "a <b" <c@d> gives
    // a <b.
    const qsizetype lt = v.lastIndexOf(u'<');
    if (lt >= 0) {
        QString name = v.left(lt).trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2).replace(QLatin1String("\\\""), QLatin1String("\""));
        if (!name.isEmpty())
            return name;
        // Without a closing '>' the length is -1, which takes the rest of the string.
        const qsizetype gt = v.indexOf(u'>', lt);
        return v.mid(lt + 1, gt < 0 ? -1 : gt - lt - 1).trimmed();
    }
    // addr (Name): the old comment form.
    static const QRegularExpression comment(QStringLiteral("^(\\S+)\\s*\\((.+)\\)$"));
    const QRegularExpressionMatch m = comment.match(v);
    if (m.hasMatch())
        return m.captured(2).trimmed();
    return v;
}

MessageDetails MessageDetailsReader::read(const StoredMessage& message)
{
    MessageDetails d;
    QFile f(message.file);
    if (!RegularFile::open(f) || !f.seek(message.start))
        return d;
    LineReader lines(f);
    MimeMessageReader reader;
    QByteArray line;
    bool first = true;
    while (lines.next(line)) {
        if (message.end >= 0 && lines.lineStart() >= message.end)
            break;
        if (lines.lineStart() - message.start > MaxBytes)
            break;
        if (message.mbox) {
            if (first) { // the "From " separator is not part of the message
                first = false;
                if (line.startsWith("From "))
                    continue;
            }
            // Quoted body lines (">From ", ">>From ") lose one level.
            qsizetype q = 0;
            while (q < line.size() && line.at(q) == '>')
                ++q;
            if (q > 0 && QByteArrayView(line).sliced(q).startsWith("From "))
                line.remove(0, 1);
        }
        reader.addLine(line);
    }
    d.senderName = displayName(EncodedWords::decode(reader.header("From")));
    d.subject = EncodedWords::decode(reader.header("Subject"));
    d.sent = MailDate::parse(reader.header("Date"));
    if (!d.sent.isValid())
        d.sent = QFileInfo(f).lastModified();
    if (reader.hasHeader("Date"))
        d.dateReceived = MailDate::display(reader.header("Date"));
    else
        d.dateReceived = QLocale().toString(d.sent, QLocale::ShortFormat);
    d.noteText = reader.bodyText();
    d.attachmentCount = int32_t(qMin<qsizetype>(reader.attachmentCount(), INT32_MAX));
    return d;
}

} // namespace nb
