// A whole message, line by line as the POP3 client hands it over.
#include "fuzz/FuzzSupport.h"
#include "platform/pop3/MimeMessageReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray message = nbfuzz::bytes(data, size);
    nb::MimeMessageReader reader;
    qsizetype start = 0;
    // The <= passes on a last empty line: "a\n" gives "a" and then "", and empty input gives one
    // empty line.
    while (start <= message.size()) {
        qsizetype end = message.indexOf('\n', start);
        if (end < 0)
            end = message.size();
        QByteArrayView line(message.constData() + start, end - start);
        // Drops one carriage return, so "a\r\n" arrives as "a".
        if (line.endsWith('\r'))
            line.chop(1);
        reader.addLine(line);
        // Steps past the newline; without one, it passes the size and ends the loop.
        start = end + 1;
    }
    (void)reader.header("From");
    (void)reader.header("Subject");
    (void)reader.header("Date");
    (void)reader.hasHeader("Message-ID");
    (void)reader.bodyText();
    (void)reader.attachmentCount();
    return 0;
}
