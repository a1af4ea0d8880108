#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace nb {

// Reads one Internet message line by line as it arrives and keeps only what a
// notifier shows: the top-level header fields and the text of the first
// text/plain part (or of the first text/html part when there is none).
// Attachments and other parts are passed over without being kept, so memory
// stays flat whatever the size of the message.
class MimeMessageReader
{
public:
    // How much of the message's header and of the chosen text part is kept
    // while the message is read.
    static constexpr qsizetype MaxHeaderBytes = 256 * 1024;
    static constexpr qsizetype MaxTextBytes = 1024 * 1024;
    // What bodyText() gives at most (64 KiB held per listed message); a
    // longer text is cut there and ends with CutMark.
    static constexpr qsizetype MaxBodyChars = 32 * 1024;
    static const QString CutMark;
    // Multiparts nested deeper than this are passed over like attachments.
    static constexpr qsizetype MaxNesting = 32;

    MimeMessageReader();
    // Holds a pointer into itself.
    MimeMessageReader(const MimeMessageReader&) = delete;
    MimeMessageReader& operator=(const MimeMessageReader&) = delete;

    // One line of the message without its line end.
    void addLine(QByteArrayView line);

    // An unfolded top-level header field, raw; empty when absent.
    QByteArray header(QByteArrayView name) const;
    bool hasHeader(QByteArrayView name) const;

    // The decoded text body (see above), line ends as LF, at most
    // MaxBodyChars and CutMark.
    QString bodyText() const;
    // Whether more lines can no longer change bodyText(): the first
    // text/plain part has ended, or reached what is kept of it.
    bool textSettled() const { return m_plain.present && m_plain.complete; }

    // Parts seen so far that are attachments: marked so, or carrying a file
    // name.
    qsizetype attachmentCount() const { return m_attachments; }

    // Octets seen, counting each line end as CRLF.
    qint64 octets() const { return m_octets; }

private:
    struct Entity
    {
        QByteArray type = "text/plain"; // lower case type/subtype
        QByteArray boundary;            // multipart only
        QByteArray charset;
        QByteArray encoding;
        bool attachment = false;
        bool named = false; // a file name or a name parameter
    };
    struct Collected
    {
        QByteArray raw;
        QByteArray charset;
        QByteArray encoding;
        bool present = false;
        bool complete = false;
        bool cut = false; // more text came than was kept
    };
    enum class Where { TopHeader, PartHeader, Body, Preamble };

    static Entity describe(const QList<QByteArray>& fields, const QByteArray& defaultType);
    static QList<QByteArray> unfold(const QList<QByteArray>& lines);
    void startBody(const Entity& e);
    bool boundaryLine(QByteArrayView line);

    Where m_where = Where::TopHeader;
    QList<QByteArray> m_headerLines; // of the entity whose header is being read
    qsizetype m_headerBytes = 0;
    QList<QByteArray> m_topFields;   // unfolded
    QList<QByteArray> m_boundaries;  // open multiparts, innermost last
    QList<QByteArray> m_defaultTypes; // default child type per open multipart
    Collected* m_target = nullptr;    // where body lines go, if kept
    Collected m_plain;
    Collected m_html;
    qint64 m_octets = 0;
    qsizetype m_attachments = 0;
};

} // namespace nb
