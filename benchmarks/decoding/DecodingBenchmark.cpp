// Decode time per MB of what a message's header and body go through, for the
// shapes that made decoding quadratic and for ordinary text, from 10 KB to
// 10 MB. Linear decoding shows as a flat row.
#include "platform/pop3/EncodedWords.h"
#include "platform/pop3/HtmlText.h"
#include "platform/pop3/MailDate.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {

QByteArray repeated(const QByteArray& unit, qsizetype size)
{
    QByteArray out = unit.repeated(size / unit.size() + 1);
    out.truncate(size);
    return out;
}

struct Shape
{
    const char* name;
    QByteArray unit;
    std::function<qsizetype(const QByteArray&)> decode; // returns something of the result
};

// Milliseconds per MB of the best of a few runs (one for the largest input).
double msPerMb(const Shape& s, qsizetype size)
{
    const QByteArray input = repeated(s.unit, size);
    const int runs = size >= 10'000'000 ? 1 : size >= 1'000'000 ? 3 : 20;
    double best = 1e300;
    qsizetype sink = 0;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        sink += s.decode(input);
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    if (sink < 0)
        std::puts("");
    return best / (size / 1e6);
}

} // namespace

int main(int argc, char** argv)
{
    // The largest input, to compare with a quadratic decoder in reasonable time.
    const qsizetype largest = argc > 1 ? std::atoll(argv[1]) : 10'000'000;
    const auto html = [](const QByteArray& b) { return nb::HtmlText::toPlainText(QString::fromLatin1(b)).size(); };
    const auto words = [](const QByteArray& b) { return nb::EncodedWords::decode(b).size(); };
    const auto date = [](const QByteArray& b) { return nb::MailDate::display(b).size(); };
    const Shape shapes[] = {
        {"HTML, '&' only", "&", html},
        {"HTML, text and references", "<p>Caf&eacute; &amp; more &#8364; <b>bold</b> text</p>\n", html},
        {"Subject, '=?a?Q?x' folded", "=?a?Q?x\r\n ", words},
        {"From, malformed words", "=?utf-8?B?#no*base64?= ", words},
        {"Subject, well-formed words", "=?utf-8?Q?caf=C3=A9_cr=C3=A8me?= ", words},
        {"Date, unparseable", "=?a?Q?x ", date},
    };
    const qsizetype sizes[] = {10'000, 100'000, 1'000'000, 10'000'000};
    std::printf("%-30s %12s %12s %12s %12s %8s\n", "decode time, ms per MB", "10 KB", "100 KB", "1 MB", "10 MB",
                "max/min");
    for (const Shape& s : shapes) {
        double lo = 1e300, hi = 0;
        std::printf("%-30s", s.name);
        for (const qsizetype size : sizes) {
            if (size > largest) {
                std::printf(" %12s", "-");
                continue;
            }
            const double v = msPerMb(s, size);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
            std::printf(" %12.2f", v);
            std::fflush(stdout);
        }
        std::printf(" %8.2f\n", hi / lo);
    }
    return 0;
}
