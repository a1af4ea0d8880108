/*
 * A state machine fed one line at a time through addLine(). An empty line ends a header: unfold()
 * joins its fields, describe() reads type, charset and boundary from them, and startBody() decides
 * whether the body is split, kept or skipped. boundaryLine() moves from part to part, using the
 * stack of open multiparts. Kept lines stay encoded in m_plain or m_html; bodyText() does the
 * decoding when asked, from transfer encoding to charset to HTML.
 */
#include "platform/pop3/MimeMessageReader.h"

#include "platform/pop3/CharsetDecoder.h"
#include "platform/pop3/HtmlText.h"
#include "platform/pop3/TransferEncoding.h"

namespace nb {

namespace {

// A parameter of a structured header value (charset=, boundary=, ...).
QByteArray parameter(const QByteArray& value, QByteArrayView name)
{
    // Walks the parameters after the first ';' and returns the first value whose key matches. Keys
    // are lowered before the comparison, so name must be given in lower case. An absent parameter
    // and an empty one both give an empty result.
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        ++i;
        while (i < value.size() && (value.at(i) == ' ' || value.at(i) == '\t'))
            ++i;
        const qsizetype eq = value.indexOf('=', i);
        if (eq < 0)
            return {};
        const QByteArray key = value.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        while (j < value.size() && (value.at(j) == ' ' || value.at(j) == '\t'))
            ++j;
        QByteArray v;
        // A quoted value may hold ';' and escaped quotes, so it is read character by character:
        // boundary="a;b" gives a;b. The search for the next parameter starts only at the closing
        // quote.
        if (j < value.size() && value.at(j) == '"') {
            ++j;
            while (j < value.size() && value.at(j) != '"') {
                if (value.at(j) == '\\' && j + 1 < value.size())
                    ++j;
                v.append(value.at(j));
                ++j;
            }
            i = value.indexOf(';', j);
        } else {
            const qsizetype semi = value.indexOf(';', j);
            v = value.mid(j, semi < 0 ? -1 : semi - j).trimmed();
            i = semi;
        }
        if (key == name)
            return v;
    }
    return {};
}

QByteArray mainValue(const QByteArray& value)
{
    const qsizetype semi = value.indexOf(';');
    return (semi < 0 ? value : value.left(semi)).trimmed().toLower();
}

bool fieldIs(const QByteArray& field, QByteArrayView name)
{
    // The size test comes first because at() and first() need the field to be longer than the
    // name.
    return field.size() > name.size() && field.at(name.size()) == ':'
           && QByteArrayView(field).first(name.size()).compare(name, Qt::CaseInsensitive) == 0;
}

QByteArray fieldValue(const QByteArray& field)
{
    return field.mid(field.indexOf(':') + 1).trimmed();
}

} // namespace

const QString MimeMessageReader::CutMark = QStringLiteral("\n[…] (the rest of the message is not shown)");

MimeMessageReader::MimeMessageReader() = default;

// A line starting with a blank continues the field before it and is joined by one space. Other
// lines without a colon are not fields and are dropped.
QList<QByteArray> MimeMessageReader::unfold(const QList<QByteArray>& lines)
{
    QList<QByteArray> fields;
    for (const QByteArray& l : lines) {
        if ((l.startsWith(' ') || l.startsWith('\t')) && !fields.isEmpty()) {
            fields.last().append(' ');
            fields.last().append(l.trimmed());
        } else if (l.contains(':')) {
            fields.append(l);
        }
    }
    return fields;
}

MimeMessageReader::Entity MimeMessageReader::describe(const QList<QByteArray>& fields, const QByteArray& defaultType)
{
    Entity e;
    e.type = defaultType;
    for (const QByteArray& f : fields) {
        if (fieldIs(f, "content-type")) {
            const QByteArray v = fieldValue(f);
            const QByteArray t = mainValue(v);
            // A value without a slash, such as "text", is no usable type, so the default from the
            // enclosing multipart stays.
            if (t.contains('/'))
                e.type = t;
            e.charset = parameter(v, "charset");
            e.boundary = parameter(v, "boundary");
            e.named = e.named || !parameter(v, "name").isEmpty();
        } else if (fieldIs(f, "content-transfer-encoding")) {
            e.encoding = mainValue(fieldValue(f));
        } else if (fieldIs(f, "content-disposition")) {
            e.attachment = mainValue(fieldValue(f)) == "attachment";
            e.named = e.named || !parameter(fieldValue(f), "filename").isEmpty();
        }
    }
    return e;
}

void MimeMessageReader::startBody(const Entity& e)
{
    m_target = nullptr;
    // The boundary of a multipart this deep is not stored, so its parts are never opened and
    // m_target stays null.
    if (e.type.startsWith("multipart/") && !e.boundary.isEmpty() && m_boundaries.size() >= MaxNesting) {
        m_where = Where::Body; // its lines are skipped up to an outer boundary
        return;
    }
    if (e.type.startsWith("multipart/") && !e.boundary.isEmpty()) {
        // Stored with the leading "--" so that lines can be compared directly. m_boundaries and
        // m_defaultTypes must grow and shrink together, as one index serves both.
        m_boundaries.append("--" + e.boundary);
        m_defaultTypes.append(e.type == "multipart/digest" ? "message/rfc822" : "text/plain");
        m_where = Where::Preamble;
        return;
    }
    m_where = Where::Body;
    // A part that has a name but is not marked as an attachment is counted here and may still
    // become the body text below.
    if (e.attachment || e.named)
        ++m_attachments;
    if (e.attachment)
        return;
    // A multipart without a boundary cannot be split; its text is still text.
    const QByteArray type = e.type.startsWith("multipart/") ? QByteArray("text/plain") : e.type;
    Collected* c = nullptr;
    // The first text/plain wins. HTML is taken only while no plain part has been seen; a plain
    // part that comes later is still collected, and bodyText() prefers it.
    if (type == "text/plain" && !m_plain.present)
        c = &m_plain;
    else if (type == "text/html" && !m_html.present && !m_plain.present)
        c = &m_html;
    if (!c)
        return;
    c->present = true;
    c->charset = e.charset;
    c->encoding = e.encoding;
    m_target = c;
}

bool MimeMessageReader::boundaryLine(QByteArrayView line)
{
    if (m_boundaries.isEmpty() || !line.startsWith("--"))
        return false;
    // Trailing blanks after a boundary are allowed.
    while (!line.isEmpty() && (line.back() == ' ' || line.back() == '\t'))
        line.chop(1);
    // Searched from the innermost multipart outwards, so a line that fits more than one goes to
    // the inner one.
    for (qsizetype k = m_boundaries.size() - 1; k >= 0; --k) {
        const QByteArray& b = m_boundaries.at(k);
        if (!line.startsWith(b))
            continue;
        // The line must end after the boundary or after a closing "--". With "--a" open, the line
        // "--ab" leaves "b" and is no match.
        const QByteArrayView rest = line.sliced(b.size());
        if (!rest.isEmpty() && rest != "--")
            continue;
        if (m_target)
            m_target->complete = true;
        m_target = nullptr;
        // Closing an outer multipart also closes the ones inside it.
        m_boundaries.resize(k + 1);
        m_defaultTypes.resize(k + 1);
        if (rest == "--") {
            m_boundaries.removeLast();
            m_defaultTypes.removeLast();
            m_where = Where::Preamble; // the epilogue, until an outer boundary
        } else {
            m_where = Where::PartHeader;
            m_headerLines.clear();
            m_headerBytes = 0;
        }
        return true;
    }
    return false;
}

void MimeMessageReader::addLine(QByteArrayView line)
{
    // Counted before the state is looked at, so skipped lines are included.
    m_octets += line.size() + 2;
    switch (m_where) {
    case Where::TopHeader:
    case Where::PartHeader:
        if (line.isEmpty()) {
            const QList<QByteArray> fields = unfold(m_headerLines);
            m_headerLines.clear();
            m_headerBytes = 0;
            if (m_where == Where::TopHeader) {
                // Must be set before startBody() leaves TopHeader, because header() and
                // hasHeader() read m_topFields from then on.
                m_topFields = fields;
                startBody(describe(fields, "text/plain"));
            } else {
                startBody(describe(fields, m_defaultTypes.isEmpty() ? "text/plain" : m_defaultTypes.last()));
            }
            return;
        }
        // A boundary before the empty line means the part has no body; boundaryLine() then starts
        // a fresh header or leaves the multipart.
        if (m_where == Where::PartHeader && boundaryLine(line))
            return;
        // Checked line by line: one that is too long is left out, while a shorter one after it may
        // still fit.
        if (m_headerBytes + line.size() <= MaxHeaderBytes) {
            m_headerLines.append(line.toByteArray());
            m_headerBytes += line.size();
        }
        return;
    case Where::Preamble:
        boundaryLine(line);
        return;
    case Where::Body:
        if (boundaryLine(line))
            return;
        if (m_target && !m_target->complete) {
            // The extra 1 is the line feed added below. Unlike in the header, the first line that
            // does not fit ends the collecting, so the kept text has no gaps.
            if (m_target->raw.size() + line.size() + 1 > MaxTextBytes) {
                m_target->complete = true; // keep what fits; the rest is skipped
                m_target->cut = true;
                return;
            }
            m_target->raw.append(line.data(), line.size());
            m_target->raw.append('\n');
        }
        return;
    }
}

bool MimeMessageReader::hasHeader(QByteArrayView name) const
{
    for (const QByteArray& f : m_topFields) {
        if (fieldIs(f, name))
            return true;
    }
    // A message that ends inside its header still has those fields.
    if (m_where == Where::TopHeader) {
        // m_topFields is filled only at the empty line, so until then the fields are unfolded from
        // the lines gathered so far.
        for (const QByteArray& f : unfold(m_headerLines)) {
            if (fieldIs(f, name))
                return true;
        }
    }
    return false;
}

QByteArray MimeMessageReader::header(QByteArrayView name) const
{
    const QList<QByteArray> fields = m_where == Where::TopHeader ? unfold(m_headerLines) : m_topFields;
    for (const QByteArray& f : fields) {
        if (fieldIs(f, name))
            return fieldValue(f);
    }
    return {};
}

QString MimeMessageReader::bodyText() const
{
    const Collected& c = m_plain.present ? m_plain : m_html;
    if (!c.present)
        return {};
    QByteArray bytes = TransferEncoding::decode(c.raw, c.encoding);
    QString text = CharsetDecoder::decode(bytes, c.charset);
    bytes.clear();
    // Lines were joined with LF, but text that was Base64 can bring its own CRLF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (&c == &m_html)
        text = HtmlText::toPlainText(text);
    while (text.endsWith(u'\n'))
        text.chop(1);
    // The text is kept with the listed message: no spare capacity with it.
    if (!c.cut && text.size() <= MaxBodyChars) {
        text.squeeze();
        return text;
    }
    // Text that was cut while being collected can be shorter than MaxBodyChars here; it then stays
    // whole but still gets CutMark.
    qsizetype keep = std::min(text.size(), MaxBodyChars);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep; // never half a character
    QString shown;
    shown.reserve(keep + CutMark.size());
    shown.append(QStringView(text).first(keep));
    shown.append(CutMark);
    return shown;
}

} // namespace nb
