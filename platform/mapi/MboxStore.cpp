#include "platform/mapi/MboxStore.h"
#include "platform/settings/RegularFile.h"

#include "platform/mapi/LineReader.h"

#include <QCryptographicHash>
#include <QFile>

#include <optional>

namespace nb {

namespace {

bool fieldIs(const QByteArray& line, QByteArrayView name)
{
    return line.size() > name.size() && line.at(name.size()) == ':'
           && QByteArrayView(line).first(name.size()).compare(name, Qt::CaseInsensitive) == 0;
}

QByteArray valueOf(const QByteArray& line)
{
    return line.mid(line.indexOf(':') + 1).trimmed();
}

// Header lines kept for the hash when there is no Message-ID.
constexpr qint64 MaxHashedHeader = 256 * 1024;

struct Current
{
    StoredMessage message;
    QCryptographicHash hash{QCryptographicHash::Sha1};
    qint64 hashed = 0;
    QByteArray messageId;
    QByteArray lastField; // for a Message-ID folded onto the next line
    bool inHeader = true;
    bool read = false;
    bool deleted = false;
};

} // namespace

QList<StoredMessage> MboxStore::messages(const QString& file, bool unreadOnly)
{
    QList<StoredMessage> found;
    QFile f(file);
    // $MAIL or a profile's inbox may be anything: a FIFO would keep the
    // check waiting for ever.
    if (!RegularFile::open(f))
        return found;
    LineReader lines(f);
    std::optional<Current> cur;
    auto finish = [&](qint64 end) {
        if (!cur)
            return;
        cur->message.end = end;
        if (!cur->deleted && !(unreadOnly && cur->read)) {
            cur->message.id = !cur->messageId.isEmpty()
                                  ? QString::fromUtf8(cur->messageId)
                                  : QStringLiteral("sha1:") + QString::fromLatin1(cur->hash.result().toHex());
            cur->message.unread = !cur->read;
            found.append(cur->message);
        }
        cur.reset();
    };
    QByteArray line;
    bool previousEmpty = true;
    while (lines.next(line)) {
        if (previousEmpty && line.startsWith("From ")) {
            finish(lines.lineStart());
            cur.emplace();
            cur->message.file = file;
            cur->message.start = lines.lineStart();
            cur->message.mbox = true;
            previousEmpty = false;
            continue;
        }
        previousEmpty = line.isEmpty();
        if (!cur || !cur->inHeader)
            continue;
        if (line.isEmpty()) {
            cur->inHeader = false;
            continue;
        }
        if (cur->hashed < MaxHashedHeader) {
            cur->hash.addData(line);
            cur->hash.addData("\n");
            cur->hashed += line.size() + 1;
        }
        if (line.startsWith(' ') || line.startsWith('\t')) {
            if (fieldIs(cur->lastField, "message-id") && cur->messageId.isEmpty())
                cur->messageId = line.trimmed();
            continue;
        }
        cur->lastField = line.left(16);
        if (fieldIs(line, "status")) {
            cur->read = cur->read || valueOf(line).contains('R');
        } else if (fieldIs(line, "x-status")) {
            cur->deleted = cur->deleted || valueOf(line).contains('D');
        } else if (fieldIs(line, "x-mozilla-status")) {
            bool ok = false;
            const uint flags = valueOf(line).toUInt(&ok, 16);
            if (ok) {
                cur->read = cur->read || (flags & 0x0001);
                cur->deleted = cur->deleted || (flags & 0x0008);
            }
        } else if (fieldIs(line, "message-id") && cur->messageId.isEmpty()) {
            cur->messageId = valueOf(line);
        }
    }
    finish(lines.position());
    return found;
}

} // namespace nb
