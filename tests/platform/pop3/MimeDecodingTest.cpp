/*
 * Tests the pieces that turn raw mail bytes into text for display: encoded words, character sets,
 * transfer encodings, dates, HTML and MIME structure, along with the parsing of server addresses.
 * Most tests are tables: a struct holds an input and the expected output, a fixture passes it to a
 * single test body, and the case's name becomes part of the test's name. The MIME tests hand lines
 * without their line ends to a MimeMessageReader and then ask it for text or headers. A last group
 * of inputs, made from a fixed seed, runs through the decoders with no check on their results,
 * only that they return.
 */
#include "platform/pop3/CharsetDecoder.h"
#include "platform/pop3/EncodedWords.h"
#include "platform/pop3/HtmlText.h"
#include "platform/pop3/MailDate.h"
#include "platform/pop3/MimeMessageReader.h"
#include "platform/pop3/OneLineText.h"
#include "platform/pop3/ServerAddress.h"
#include "platform/pop3/TransferEncoding.h"

#include "tests/platform/pop3/QtPrinters.h"

#include <gtest/gtest.h>

using namespace nb;

namespace {

// The input is a byte array because a header may hold raw 8-bit bytes whose character set is not
// known yet.
struct WordCase
{
    const char* name;
    QByteArray raw;
    QString text;
};

// Empty because TestWithParam already supplies GetParam(). Each table needs its own class, since
// they all use the prefix "Table" and only the class name tells them apart.
class EncodedWordsTest : public ::testing::TestWithParam<WordCase>
{
};

TEST_P(EncodedWordsTest, Decodes)
{
    EXPECT_EQ(EncodedWords::decode(GetParam().raw), GetParam().text);
}

// Adjacent words must be joined as bytes before decoding: 4oI= gives E2 82 and rA== gives AC,
// which only together are the euro sign. Words of different character sets are decoded apart: the
// same byte E9 is U+00E9 in one and U+0418 in the other. Missing padding is accepted, as YWI holds
// two whole bytes, but YWJjZ is left as written because its fifth letter carries only six bits.
// The last case has 2000 openings and no end, so nothing may be decoded.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodedWordsTest,
    ::testing::Values(
        WordCase{"plain", "Hello world", "Hello world"},
        WordCase{"q_underscore", "=?ISO-8859-1?Q?a_b=E9?=", "a b\u00e9"},
        WordCase{"b_utf8", "=?utf-8?b?4oKsIDEwMA==?=", "\u20ac 100"},
        WordCase{"adjacent_words_join", "=?UTF-8?Q?a?= =?UTF-8?Q?b?=", "ab"},
        WordCase{"folded_adjacent_words", "=?UTF-8?Q?a?=\r\n =?UTF-8?Q?b?=", "ab"},
        WordCase{"text_between_words_kept", "=?UTF-8?Q?a?= x =?UTF-8?Q?b?=", "a x b"},
        WordCase{"split_multibyte_char", "=?UTF-8?B?4oI=?= =?UTF-8?B?rA==?=", "\u20ac"},
        WordCase{"mixed_charsets", "=?ISO-8859-1?Q?=E9?= =?KOI8-R?B?6Q==?=", "\u00e9\u0418"},
        WordCase{"language_suffix", "=?UTF-8*de?Q?Gr=C3=BC=C3=9Fe?=", "Gr\u00fc\u00dfe"},
        WordCase{"unknown_charset_as_1252", "=?x-nonsense?Q?=80?=", "\u20ac"},
        WordCase{"broken_word_left_alone", "=?UTF-8?X?abc?=", "=?UTF-8?X?abc?="},
        WordCase{"unterminated_word", "=?UTF-8?Q?abc", "=?UTF-8?Q?abc"},
        WordCase{"raw_utf8_header", "J\xC3\xB6rg", "J\u00f6rg"},
        WordCase{"raw_8bit_as_1252", "J\xF6rg \x93quoted\x94", "J\u00f6rg \u201cquoted\u201d"},
        // Not well formed: shown as written, never decoded into garbage.
        WordCase{"b_not_base64", "=?utf-8?B?#no*base64?=", "=?utf-8?B?#no*base64?="},
        WordCase{"b_padding_inside", "=?utf-8?B?YQ==YQ==?=", "=?utf-8?B?YQ==YQ==?="},
        WordCase{"b_not_a_whole_byte", "=?utf-8?B?YWJjZ?=", "=?utf-8?B?YWJjZ?="},
        WordCase{"b_missing_padding_forgiven", "=?utf-8?B?YWI?=", "ab"},
        WordCase{"q_bad_escape", "=?utf-8?Q?caf=ZZ?=", "=?utf-8?Q?caf=ZZ?="},
        WordCase{"q_question_mark_inside", "=?utf-8?Q?a?b?=", "=?utf-8?Q?a?b?="},
        WordCase{"empty_charset", "=??Q?abc?=", "=??Q?abc?="},
        WordCase{"malformed_beside_good", "=?utf-8?B?#no*?= =?utf-8?Q?ok?=", "=?utf-8?B?#no*?= ok"},
        WordCase{"many_unclosed_words", QByteArray("=?a?Q?x").repeated(2000),
                 QString::fromLatin1(QByteArray("=?a?Q?x").repeated(2000))}),
    [](const auto& info) { return std::string(info.param.name); });

// Both fields are already decoded text; this step works on characters, not bytes.
struct OneLineCase
{
    const char* name;
    QString text;
    QString shown;
};

class OneLineTextTest : public ::testing::TestWithParam<OneLineCase>
{
};

// Compares the whole string, so both a character wrongly kept and one wrongly dropped fail the
// test.
TEST_P(OneLineTextTest, ShowsWhatIsThereAndNothingElse)
{
    EXPECT_EQ(OneLineText::clean(GetParam().text), GetParam().shown);
}

// Invisible marks vanish without a gap, while a run of line breaks or a separator leaves one
// space. U+0085 is a line break and becomes a space, but U+009B is just dropped, hence "a bc".
// Ordinary blanks stay, even doubled or leading. The NUL and the lone surrogate are put in as
// QChar values, because a literal would end at the first and may not contain the second.
INSTANTIATE_TEST_SUITE_P(
    Table, OneLineTextTest,
    ::testing::Values(
        OneLineCase{"plain", "Lunch at noon?", "Lunch at noon?"},
        OneLineCase{"letters_of_any_script", "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 J\u00f6rg \u65E5\u672C",
                    "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627 J\u00f6rg \u65E5\u672C"},
        OneLineCase{"emoji_kept", "ok \U0001F600", "ok \U0001F600"},
        OneLineCase{"blanks_kept", "  two  spaces ", "  two  spaces "},
        OneLineCase{"right_to_left_override", "Support \u202Egnp.lapyap@ecivres\u202C", "Support gnp.lapyap@ecivres"},
        OneLineCase{"embeddings_and_marks", "\u202Aa\u202Bb\u202Dc\u200Ed\u200Fe\u061Cf", "abcdef"},
        OneLineCase{"isolates", "\u2066a\u2067b\u2068c\u2069", "abc"},
        OneLineCase{"zero_width", "Pay\u200BPal\u200C\u200D\u2060", "PayPal"},
        OneLineCase{"byte_order_mark", "\uFEFFHello", "Hello"},
        OneLineCase{"escape_sequence_bell_delete", "\x1B[31mred\x1B[0m\x07\x7F!", "[31mred[0m!"},
        OneLineCase{"c1_controls", "a\u0085b\u009Bc", "a bc"},
        OneLineCase{"nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "ab"},
        OneLineCase{"line_breaks_become_one_space", "first\r\n\r\nBcc: x@y\nz", "first Bcc: x@y z"},
        OneLineCase{"tab_and_unicode_separators", "a\tb\u2028c\u2029d", "a b c d"},
        OneLineCase{"tag_characters", "flag\U000E0067\U000E007F", "flag"},
        OneLineCase{"half_a_character", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"), "a\uFFFDb"}),
    [](const auto& info) { return std::string(info.param.name); });

// The charset is given as it stands in a mail header, so it may be quoted, empty or unknown.
struct CharsetCase
{
    const char* name;
    QByteArray bytes;
    QByteArray charset;
    QString text;
};

class CharsetTest : public ::testing::TestWithParam<CharsetCase>
{
};

TEST_P(CharsetTest, Decodes)
{
    EXPECT_EQ(CharsetDecoder::decode(GetParam().bytes, GetParam().charset), GetParam().text);
}

// The label is not always taken literally. Byte 80 is a control in ISO-8859-1 but the euro sign in
// windows-1252, which is used for that label and for unknown names. Bytes C3 A9 labelled us-ascii
// are read as UTF-8, giving one letter. With no label, E9 74 E9 is not valid UTF-8, so it is read
// as windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Table, CharsetTest,
    ::testing::Values(CharsetCase{"utf8", "\xE2\x82\xAC", "UTF-8", "\u20ac"},
                      CharsetCase{"latin1_read_as_1252", "\x80\xE9", "iso-8859-1", "\u20ac\u00e9"},
                      CharsetCase{"latin9", "\xA4", "ISO-8859-15", "\u20ac"},
                      CharsetCase{"cp1251", "\xCF\xF0\xE8", "windows-1251", "\u041f\u0440\u0438"},
                      CharsetCase{"shift_jis", "\x82\xA0", "Shift_JIS", "\u3042"},
                      CharsetCase{"gb2312", "\xC4\xE3\xBA\xC3", "gb2312", "\u4f60\u597d"},
                      CharsetCase{"big5", "\xA4\xA4", "big5", "\u4e2d"},
                      CharsetCase{"quoted_name", "\xE9", "\"iso-8859-1\"", "\u00e9"},
                      CharsetCase{"unknown_name", "\x80", "no-such-charset", "\u20ac"},
                      CharsetCase{"ascii_label_with_utf8", "\xC3\xA9", "us-ascii", "\u00e9"},
                      CharsetCase{"empty_label_8bit", "\xE9t\xE9", "", "\u00e9t\u00e9"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransferEncodingTest, QuotedPrintableSoftBreaksEscapesAndTransportBlanks)
{
    // =3D becomes "=", the "=" at the end of a line joins it to the next, and the blanks after "c"
    // are dropped as added in transport. The last soft break also removes the final line end,
    // which leaves two lines.
    EXPECT_EQ(TransferEncoding::decodeQuotedPrintable("a=3Db=\nc  \nd=\n"), QByteArray("a=bc\nd"));
    // An escape without two hex digits stays in the text as written, including one cut short by
    // the end of the input.
    EXPECT_EQ(TransferEncoding::decodeQuotedPrintable("bad =ZZ and =4"), QByteArray("bad =ZZ and =4"));
    EXPECT_EQ(TransferEncoding::decodeQuotedPrintable("lower =c3=a9"), QByteArray("lower \xC3\xA9"));
}

TEST(TransferEncodingTest, Base64SkipsLineBreaksAndJunk)
{
    // The line breaks and the "*" are skipped and the groups around them still join up. This is
    // more lenient than for encoded words, where a character outside the alphabet leaves the whole
    // word undecoded.
    EXPECT_EQ(TransferEncoding::decodeBase64("SGVs\nbG8g\r\nd29y*bGQ=\n"), QByteArray("Hello world"));
}

// A negative number of seconds marks an invalid date, so this table cannot hold valid moments
// before 1970.
struct DateCase
{
    const char* name;
    QByteArray raw;
    qint64 utcSeconds; // -1: not a date
};

class MailDateTest : public ::testing::TestWithParam<DateCase>
{
};

TEST_P(MailDateTest, Parses)
{
    const QDateTime d = MailDate::parse(GetParam().raw);
    if (GetParam().utcSeconds < 0) {
        EXPECT_FALSE(d.isValid());
        // Text that is not a date is still shown to the reader, as sent apart from the blanks
        // around it.
        EXPECT_EQ(MailDate::display(GetParam().raw), QString::fromLatin1(GetParam().raw.trimmed()));
    } else {
        // ASSERT, not EXPECT: an invalid date has no useful number of seconds to compare.
        ASSERT_TRUE(d.isValid());
        // All valid cases name the same moment in different ways. 11:30 at +0100, 05:30 at -0500
        // and 02:30 PST, eight hours behind, all give 10:30 UTC, so a sign error in the offset
        // shows up at once.
        EXPECT_EQ(d.toSecsSinceEpoch(), GetParam().utcSeconds);
    }
}

// 2026-12-15 10:30:00 UTC = 1797330600
INSTANTIATE_TEST_SUITE_P(Table, MailDateTest,
                         ::testing::Values(DateCase{"rfc5322", "Tue, 15 Dec 2026 10:30:00 +0000", 1797330600},
                                           DateCase{"offset", "Tue, 15 Dec 2026 11:30:00 +0100", 1797330600},
                                           DateCase{"no_weekday_no_seconds", "15 Dec 2026 05:30 -0500", 1797330600},
                                           DateCase{"zone_name_and_comment", "Tue, 15 Dec 2026 02:30:00 PST (Pacific)",
                                                    1797330600},
                                           DateCase{"gmt", "15 Dec 2026 10:30:00 GMT", 1797330600},
                                           DateCase{"two_digit_year", "15 Dec 26 10:30:00 +0000", 1797330600},
                                           DateCase{"month_first", "Tue, Dec 15 2026 10:30:00 +0000", 1797330600},
                                           DateCase{"garbage", "sometime last week", -1},
                                           DateCase{"bad_day", "32 Dec 2026 10:30:00 +0000", -1},
                                           DateCase{"empty", "", -1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST with the fixture's name runs once, as MailDateTest; the table's tests run under
// Table/MailDateTest, so the two do not clash.
TEST(MailDateTest, DisplayIsInLocalTime)
{
    const QByteArray raw = "Tue, 15 Dec 2026 10:30:00 +0000";
    const QString shown = MailDate::display(raw);
    // The expected time is worked out in the zone of the machine, so the test passes wherever it
    // runs. Only the clock time and the year are looked for, which leaves the rest of the layout
    // free; in mid-December no zone offset can change the year.
    const QDateTime local = MailDate::parse(raw).toLocalTime();
    EXPECT_TRUE(shown.contains(local.toString("HH:mm:ss"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains("2026")) << shown.toStdString();
}

TEST(HtmlTextTest, ReducesMarkupToReadableText)
{
    const QString html = "<html><head><title>T</title><style>p{color:red}</style></head>"
                         "<body><p>Hello&nbsp;<b>World</b> &amp; friends</p>"
                         "<script>alert('x')</script><!-- hidden --><div>Line&#32;two<br>Line &#x33;</div>"
                         "<p>  spaced   out  </p></body></html>";
    // Title, style, script and comment leave nothing behind. Paragraphs and the div are set apart
    // by an empty line, while br gives a single line end. The no-break space comes out as a plain
    // one, &#32; and &#x33; are a space and the digit 3, and runs of blanks shrink to one.
    EXPECT_EQ(HtmlText::toPlainText(html), "Hello World & friends\n\nLine two\nLine 3\n\nspaced out");
}

TEST(HtmlTextTest, UnterminatedTagAndBadEntityDoNotBreakIt)
{
    // An unknown entity stays as written, a number beyond the Unicode range becomes U+FFFD, and a
    // tag that is never closed disappears along with the blank before it.
    EXPECT_EQ(HtmlText::toPlainText("a &bogus; b &#xFFFFFFFF; <p"), "a &bogus; b \ufffd");
}

// Feeds a message with LF or CRLF line ends line by line.
void feed(MimeMessageReader& r, const QByteArray& message)
{
    // A message that ends in a line end yields one extra empty piece after the split. It is
    // removed, as it would count as another line and so change octets() and perhaps the text.
    QList<QByteArray> lines = message.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // Each line is a copy, so taking off the CR leaves the list alone. Only one CR goes; any other
    // would be part of the line's content.
    for (QByteArray l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
        r.addLine(l);
    }
}

struct MimeCase
{
    const char* name;
    QByteArray message;
    QString body;
};

class MimeReaderTest : public ::testing::TestWithParam<MimeCase>
{
};

TEST_P(MimeReaderTest, PicksTheText)
{
    MimeMessageReader r;
    feed(r, GetParam().message);
    // bodyText() is asked for only after the last line, when the reader has seen all the parts it
    // can choose from.
    EXPECT_EQ(r.bodyText(), GetParam().body);
}

// Plain text wins over HTML even when it comes second, and a text attachment is passed over for a
// later inline part. The outer delimiter "--o" also ends an inner multipart that was never closed.
// A delimiter has to match as a whole: with the boundary "ab", the line "--abc is text" belongs to
// the body. Without any text part the result is empty, not raw base64.
INSTANTIATE_TEST_SUITE_P(
    Table, MimeReaderTest,
    ::testing::Values(
        MimeCase{"no_mime_headers", "Subject: x\n\nline 1\nline 2\n", "line 1\nline 2"},
        MimeCase{"base64_utf8", "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
                                "w6TDtsO8\n",
                 "\u00e4\u00f6\u00fc"},
        MimeCase{"html_only", "Content-Type: text/html; charset=\"windows-1252\"\n\n<p>Caf\xE9</p><p>\x80 5</p>\n",
                 "Caf\u00e9\n\n\u20ac 5"},
        MimeCase{"alternative_plain_after_html",
                 "Content-Type: multipart/alternative; boundary=b\n\n--b\nContent-Type: text/html\n\n<b>rich</b>\n"
                 "--b\nContent-Type: text/plain\n\nplain\n--b--\n",
                 "plain"},
        MimeCase{"text_attachment_is_not_the_body",
                 "Content-Type: multipart/mixed; boundary=\"x y\"\n\n--x y\nContent-Type: text/plain\n"
                 "Content-Disposition: attachment; filename=a.txt\n\nattached\n--x y\nContent-Type: text/plain\n\n"
                 "real body\n--x y--\nepilogue\n",
                 "real body"},
        MimeCase{"nested_missing_inner_close",
                 "Content-Type: multipart/mixed; boundary=o\n\n--o\nContent-Type: multipart/alternative; boundary=i\n\n"
                 "--i\nContent-Type: application/octet-stream\n\nAAAA\n--o\nContent-Type: text/plain\n\nafter\n--o--\n",
                 "after"},
        MimeCase{"boundary_prefix_is_not_a_boundary",
                 "Content-Type: multipart/mixed; boundary=ab\n\n--ab\nContent-Type: text/plain\n\n--abc is text\n"
                 "--ab--\n",
                 "--abc is text"},
        MimeCase{"multipart_without_boundary_is_text",
                 "Content-Type: multipart/mixed\n\nstill readable\n", "still readable"},
        MimeCase{"no_text_part", "Content-Type: image/png\nContent-Transfer-Encoding: base64\n\niVBORw0K\n", ""},
        MimeCase{"forwarded_message_skipped",
                 "Content-Type: multipart/mixed; boundary=m\n\n--m\nContent-Type: message/rfc822\n\nSubject: inner\n\n"
                 "inner body\n--m\nContent-Type: text/plain\n\nouter\n--m--\n",
                 "outer"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MimeReaderTest, HeadersAreUnfoldedAndCountedInOctets)
{
    MimeMessageReader r;
    const QByteArray msg = "Subject: a long\r\n\tsubject\r\nfrom: x@y\r\n\r\nbody\r\n";
    feed(r, msg);
    // The line end and the tab of the folded header become one space.
    EXPECT_EQ(r.header("Subject"), QByteArray("a long subject"));
    // The message has "from" in lower case, so header names must be found whatever their case.
    EXPECT_EQ(r.header("From"), QByteArray("x@y"));
    EXPECT_TRUE(r.header("Date").isEmpty());
    // The reader gets lines without their ends and has to add two octets for each: 36 characters
    // in five lines make 46, the size of the original. The LF messages above would thus count as
    // larger than they are written here.
    EXPECT_EQ(r.octets(), msg.size());
}

// The body is the same line repeated, so its length is easy to work out; cut says whether that
// length goes over the limit.
struct CutCase
{
    const char* name;
    QByteArray header;
    QByteArray line;
    int lines;
    bool cut;
};

class MimeReaderCut : public ::testing::TestWithParam<CutCase>
{
};

// What is kept of a message for the window is bounded whatever its size:
// the start of its text, marked as cut when there was more.
TEST_P(MimeReaderCut, KeepsTheStartOfALongTextMarkedAsCut)
{
    MimeMessageReader r;
    r.addLine(GetParam().header);
    r.addLine("");
    for (int i = 0; i < GetParam().lines; ++i)
        r.addLine(GetParam().line);
    const QString body = r.bodyText();
    EXPECT_EQ(body.endsWith(MimeMessageReader::CutMark), GetParam().cut);
    // The mark comes on top of the limit, so the longest result is the sum of the two.
    EXPECT_LE(body.size(), MimeMessageReader::MaxBodyChars + MimeMessageReader::CutMark.size());
    if (GetParam().cut) {
        // Guards against cutting far too early: the kept text may fall short of the limit by less
        // than 1000 characters.
        EXPECT_GT(body.size(), MimeMessageReader::MaxBodyChars - 1000);
    }
    EXPECT_FALSE(body.isEmpty());
    // A replacement character at the start would mean that the text had been decoded wrongly or
    // split within a character.
    EXPECT_NE(body.at(0), QChar(0xFFFD));
}

// The counts are tied to MaxBodyChars and have to change with it. With the line breaks between
// them, 300 lines of 100 make 30299 characters and stay whole, while 330 lines of 99 make 32999
// and are cut. An astral line has 250 characters of four bytes, which are 500 units in a QString,
// so 100 lines are well over the limit.
INSTANTIATE_TEST_SUITE_P(
    Table, MimeReaderCut,
    ::testing::Values(
        CutCase{"short_text_whole", "Content-Type: text/plain", QByteArray(100, 'x'), 300, false},
        CutCase{"five_megabytes_of_text", "Content-Type: text/plain", QByteArray(1000, 'x'), 5000, true},
        CutCase{"just_over_the_bound", "Content-Type: text/plain", QByteArray(99, 'x'), 330, true},
        // Two-unit characters: the cut never splits one.
        CutCase{"astral_characters", "Content-Type: text/plain; charset=utf-8",
                QByteArray("\xF0\x9F\x98\x80").repeated(250), 100, true},
        CutCase{"html_reduced_first", "Content-Type: text/html", "<p>" + QByteArray(996, 'h') + "</p>", 2000, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MimeReaderTest, DeepNestingIsPassedOverAndTheTextAfterItKept)
{
    MimeMessageReader r;
    r.addLine("Content-Type: multipart/mixed; boundary=b0");
    r.addLine("");
    // Each round opens a part inside the one before and declares the next boundary, from b1 up to
    // b5000. A reader that used one more call, or unlimited memory, per level would be strained
    // here. Many boundaries also begin like others, such as b1 and b10.
    for (int i = 0; i < 5000; ++i) {
        r.addLine("--b" + QByteArray::number(i));
        r.addLine("Content-Type: multipart/mixed; boundary=b" + QByteArray::number(i + 1));
        r.addLine("");
    }
    // The outermost delimiter ends all the open levels at once, none of which was closed, and the
    // part after it must be read normally.
    r.addLine("--b0");
    r.addLine("Content-Type: text/plain");
    r.addLine("");
    r.addLine("survivor");
    r.addLine("--b0--");
    EXPECT_EQ(r.bodyText(), "survivor");
}

// Random bytes, and random mixes of MIME-looking pieces, never crash a
// decoder (the sanitizer run checks for undefined behaviour too).
TEST(DecodingRobustnessTest, RandomInputIsReadWithoutFault)
{
    // Mostly broken halves of real syntax, which lead deeper into the decoders than pure noise
    // would.
    const QList<QByteArray> pieces = {"--b", "--b--", "Content-Type: multipart/mixed; boundary=b", "=?", "?=", "?Q?",
                                      "?B?", "=?utf-8?q?", "=", "=0", "&#", "&amp", "<", ">", "<p", "<script>",
                                      "\r", "\xff", "\x80", ":", ";", "\"", " ", "\t", "",
                                      "Content-Transfer-Encoding: base64", "charset=", "Date: ", "+99", "(", ")"};
    // A small generator with a fixed start gives the same input in every run, so a crash can be
    // repeated. The arithmetic is unsigned, where overflow wraps and is well defined.
    quint32 seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after a few steps, and the remainders taken
        // below would show it, so they are shifted out. The result lies between 0 and 65535.
        return (seed >> 8) & 0xFFFF;
    };
    for (int round = 0; round < 300; ++round) {
        MimeMessageReader r;
        QByteArray all;
        for (int l = 0; l < 40; ++l) {
            QByteArray line;
            // Zero to five pieces. Zero gives an empty line, which matters because that is what
            // ends a header and lets the reader get to a body.
            const int parts = next() % 6;
            for (int p = 0; p < parts; ++p) {
                if (next() % 3 == 0)
                    line += static_cast<char>(next() & 0xFF);
                else
                    line += pieces.at(next() % pieces.size());
            }
            r.addLine(line);
            // The same lines are collected into one block for the decoders that take a whole text,
            // so each round tries them on related input.
            all += line + "\n";
        }
        (void)r.bodyText();
        (void)r.header("Subject");
        (void)EncodedWords::decode(all);
        (void)MailDate::display(all.left(next() % 60));
        (void)HtmlText::toPlainText(QString::fromLatin1(all));
        (void)TransferEncoding::decodeQuotedPrintable(all);
        (void)CharsetDecoder::decode(all, pieces.at(next() % pieces.size()));
    }
    // Nothing is compared: reaching this point is the result.
    SUCCEED();
}

// For an invalid address the last three fields are fillers and are not compared.
struct AddressCase
{
    const char* name;
    QString text;
    bool valid;
    QString host;
    quint16 port;
    bool tls;
};

class ServerAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(ServerAddressTest, Parses)
{
    const AddressCase& c = GetParam();
    // 110 is the port used when the text names none and has no pop3s scheme.
    const ServerAddress a = ServerAddress::parse(c.text, 110);
    EXPECT_EQ(a.valid, c.valid);
    // Host and port mean something only for a valid address, so callers too should look at valid
    // first.
    if (c.valid) {
        EXPECT_EQ(a.host, c.host);
        EXPECT_EQ(a.port, c.port);
        EXPECT_EQ(a.implicitTls(), c.tls);
    }
}

// TLS follows from the pop3s scheme or from port 995 alone, and the scheme without a port gives
// 995. With both, the written port wins: 4995 stays and is still TLS. The scheme may be in
// capitals and a slash at the end is ignored. "fe80::1" has several colons and is all host, so an
// IPv6 address needs brackets to carry a port. Blanks around the text are trimmed, but one inside
// makes it invalid, as do port 0 and 70000, which is above 65535.
INSTANTIATE_TEST_SUITE_P(
    Table, ServerAddressTest,
    ::testing::Values(AddressCase{"name", " mail.example.org ", true, "mail.example.org", 110, false},
                      AddressCase{"name_port", "mail.example.org:1110", true, "mail.example.org", 1110, false},
                      AddressCase{"port_995_is_tls", "mail.example.org:995", true, "mail.example.org", 995, true},
                      AddressCase{"pop3s_scheme", "pop3s://mail.example.org", true, "mail.example.org", 995, true},
                      AddressCase{"pop3s_scheme_port", "POP3S://10.0.0.1:4995/", true, "10.0.0.1", 4995, true},
                      AddressCase{"pop3_scheme", "pop3://mail.example.org", true, "mail.example.org", 110, false},
                      AddressCase{"ipv6_bracket", "[::1]:2110", true, "::1", 2110, false},
                      AddressCase{"ipv6_bare", "fe80::1", true, "fe80::1", 110, false},
                      AddressCase{"port_zero", "host:0", false, "", 0, false},
                      AddressCase{"port_too_big", "host:70000", false, "", 0, false},
                      AddressCase{"port_not_number", "host:pop", false, "", 0, false},
                      AddressCase{"empty", "", false, "", 0, false},
                      AddressCase{"blank_inside", "mail server", false, "", 0, false},
                      AddressCase{"empty_host", ":110", false, "", 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
