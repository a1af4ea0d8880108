/*
 * Cuts a raw message at its first empty line into header part and body, then fills the field
 * members from the header lines. Both length and format checks come before the first assignment,
 * so a refused text changes nothing. A table of member pointers ties each lower-case field name to
 * its member.
 */
#include "app/mail/InternetMessage.h"

#include "runtime/values/RuntimeError.h"

#include <QStringList>
#include <cstdint>

namespace {

// Strips spaces only; tabs stay. The rest is the half-open range b to e, so a text of nothing but
// spaces ends with b equal to e and gives an empty text.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s.at(b) == u' ')
        ++b;
    while (e > b && s.at(e - 1) == u' ')
        --e;
    return s.mid(b, e - b);
}

} // namespace

void InternetMessage::CreateFromText(const QString& text)
{
    // For "A: b", CR LF CR LF, "Hi" this is 4: the headers are the first 4 characters and the body
    // starts at 8.
    const qsizetype separator = text.indexOf(QLatin1String("\r\n\r\n"));
    if (separator < 0)
        throw nb::RuntimeError(nb::RuntimeError::ObjectErrorBase + InvalidFormat,
                               QStringLiteral("CMessage.CreateFromText"), QStringLiteral("Invalid message format"));
    // The separator's 1-based position is a 16-bit number.
    if (separator + 1 > INT16_MAX)
        throw nb::RuntimeError(nb::RuntimeError::Overflow);

    Headers = text.left(separator);
    MessageBody = text.mid(separator + 4);
    MessageText = text;

    struct Field {
        const char* name;
        QString InternetMessage::*property;
    };
    static const Field fields[] = {
        {"return-path", &InternetMessage::ReturnPath}, {"received", &InternetMessage::Received},
        {"from", &InternetMessage::From},              {"sender", &InternetMessage::Sender},
        {"reply-to", &InternetMessage::ReplyTo},       {"to", &InternetMessage::MessageTo},
        {"cc", &InternetMessage::CC},                  {"bcc", &InternetMessage::BCC},
        {"message-id", &InternetMessage::MessageID},   {"in-reply-to", &InternetMessage::InReplyTo},
        {"references", &InternetMessage::References},  {"keywords", &InternetMessage::Keywords},
        {"subject", &InternetMessage::Subject},        {"comments", &InternetMessage::Comments},
        {"encrypted", &InternetMessage::Encrypted},    {"date", &InternetMessage::SendDate},
    };

    const QStringList lines = Headers.split(QLatin1String("\r\n"));
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0)
            continue; // its name is empty, which no field has
        const QString name = line.left(colon).toLower();
        for (const Field& f : fields) {
            if (name == QLatin1String(f.name)) {
                // Only the first colon splits, so "Subject: Re: x" gives "Re: x". A field that
                // occurs more than once keeps its last line.
                this->*(f.property) = trimBlanks(line.mid(colon + 1));
                break;
            }
        }
    }
}
