/*
 * Splits raw mail texts into headers and body and reads the results back through public
 * properties, then addresses a list of messages by position and by key. Several tests parse more
 * than one text into the same message, because what survives from an earlier call is part of the
 * behaviour they fix. Expected failures run through a small helper that turns a thrown runtime
 * error into its number, so one comparison covers both success and failure. The list test also
 * follows shared ownership, from the first insertion to the release of the last reference.
 */
#include "app/mail/InternetMessage.h"
#include "app/mail/InternetMessageList.h"
#include "runtime/values/RuntimeError.h"

#include <gtest/gtest.h>

namespace {

// The sum is -2147220891, which still fits in int32_t and stays negative; a test below asserts the
// sign separately.
constexpr int32_t InvalidFormat = -2147221504 + 613;

// Gives 0 when f completes, so comparing with 0 means that no error was raised. Other exception
// types are not caught here and leave the helper.
int32_t errorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const nb::RuntimeError& e) {
        return e.Number;
    }
    return 0;
}

} // namespace

TEST(InternetMessage, SplitsHeaderAndBody)
{
    InternetMessage m;
    m.CreateFromText(QStringLiteral("Subject: Hello\r\n\r\nBody"));
    EXPECT_EQ(m.Subject, QStringLiteral("Hello"));
    EXPECT_EQ(m.MessageBody, QStringLiteral("Body"));
    EXPECT_EQ(m.Headers, QStringLiteral("Subject: Hello"));
    EXPECT_EQ(m.MessageText, QStringLiteral("Subject: Hello\r\n\r\nBody"));
    // The header line has 14 characters, the separator 4 and the body 4, so the size is that of
    // the whole text, 22.
    EXPECT_EQ(m.Size(), 22);
    EXPECT_EQ(m.CombineMessage(), QString());
}

TEST(InternetMessage, EachHeaderFillsItsProperty)
{
    const struct {
        const char* line;
        QString InternetMessage::*property;
    } cases[] = {
        {"Return-Path: <a@b>", &InternetMessage::ReturnPath}, {"Received: from x", &InternetMessage::Received},
        {"From: a@b", &InternetMessage::From},                 {"Sender: s@b", &InternetMessage::Sender},
        {"Reply-To: r@b", &InternetMessage::ReplyTo},          {"To: t@b", &InternetMessage::MessageTo},
        {"Cc: c@b", &InternetMessage::CC},                     {"BCC: d@b", &InternetMessage::BCC},
        {"Message-ID: <1@b>", &InternetMessage::MessageID},    {"In-Reply-To: <0@b>", &InternetMessage::InReplyTo},
        {"References: <0@b>", &InternetMessage::References},   {"Keywords: k", &InternetMessage::Keywords},
        {"SUBJECT: caps", &InternetMessage::Subject},          {"Comments: c", &InternetMessage::Comments},
        {"Encrypted: e", &InternetMessage::Encrypted},         {"Date: Mon, 1 Jan 2024 10:00:00 +0000", &InternetMessage::SendDate},
    };
    for (const auto& c : cases) {
        // A fresh message for each row keeps a value set by an earlier row from hiding a header
        // that was not recognised.
        InternetMessage m;
        const QString line = QString::fromLatin1(c.line);
        m.CreateFromText(line + QStringLiteral("\r\n\r\n"));
        // The expected value starts two places after the first colon, past the colon and one
        // blank. For "Cc: c@b" the colon is at 2, so the value begins at 4. The later colons in
        // the Date row belong to the value.
        EXPECT_EQ(m.*(c.property), line.mid(line.indexOf(u':') + 2)) << c.line;
    }
}

TEST(InternetMessage, HeaderLineRules)
{
    InternetMessage m;
    // Each line shows one rule: a blank before the colon spoils the name, the last of repeated
    // headers wins, a continuation line is not joined to its header, and lines without a colon or
    // with an unlisted name are passed over.
    m.CreateFromText(QStringLiteral("Subject : not a subject\r\n"
                                    "Received: first\r\n"
                                    "Received: second\r\n"
                                    "To: one,\r\n"
                                    "\ttwo\r\n"
                                    "From:   \tpadded \t  \r\n"
                                    "no colon here\r\n"
                                    "X-Other: ignored\r\n\r\n"));
    EXPECT_EQ(m.Subject, QString());
    EXPECT_EQ(m.Received, QStringLiteral("second"));
    EXPECT_EQ(m.MessageTo, QStringLiteral("one,"));
    // Only blanks are trimmed; tabs stay.
    EXPECT_EQ(m.From, QStringLiteral("\tpadded \t"));
    EXPECT_EQ(m.MessageBody, QString());
}

TEST(InternetMessage, EmptyHeaderPartAndRepeatedCalls)
{
    InternetMessage m;
    m.CreateFromText(QStringLiteral("Subject: one\r\nCc: kept\r\n\r\nfirst"));
    m.CreateFromText(QStringLiteral("Subject: two\r\n\r\nsecond\r\n\r\nmore"));
    EXPECT_EQ(m.Subject, QStringLiteral("two"));
    // Only headers present in the new text are assigned, so a property the second text does not
    // mention keeps its earlier value.
    EXPECT_EQ(m.CC, QStringLiteral("kept"));
    // The first blank line ends the headers; later ones belong to the body.
    EXPECT_EQ(m.MessageBody, QStringLiteral("second\r\n\r\nmore"));

    // A text that begins with the separator has an empty header part, so no property is assigned
    // and what looks like a header stays in the body.
    m.CreateFromText(QStringLiteral("\r\n\r\nSubject: body text"));
    EXPECT_EQ(m.Headers, QString());
    EXPECT_EQ(m.Subject, QStringLiteral("two"));
    EXPECT_EQ(m.MessageBody, QStringLiteral("Subject: body text"));
}

TEST(InternetMessage, BadTextsRaiseAndChangeNothing)
{
    InternetMessage m;
    m.CreateFromText(QStringLiteral("Subject: before\r\n\r\nbody"));
    try {
        // The separator must be CR LF twice; two bare line feeds are not accepted.
        m.CreateFromText(QStringLiteral("Subject: lf only\n\nbody"));
        FAIL() << "no error";
    } catch (const nb::RuntimeError& e) {
        EXPECT_EQ(e.Number, InvalidFormat);
        EXPECT_LT(e.Number, 0);
        EXPECT_EQ(e.Source, QStringLiteral("CMessage.CreateFromText"));
        EXPECT_EQ(e.Description, QStringLiteral("Invalid message format"));
    }
    // An empty text has no separator either and fails with the same number.
    EXPECT_EQ(errorOf([&] { m.CreateFromText(QString()); }), InvalidFormat);

    // The header part's limit is 32,766 characters.
    const QString fits = QStringLiteral("Subject: ") + QString(32766 - 9, u'x');
    // "Subject: " takes 9 characters and the filler 32,757, so the header part is exactly at the
    // limit.
    EXPECT_EQ(errorOf([&] { m.CreateFromText(fits + QStringLiteral("\r\n\r\n")); }), 0);
    EXPECT_EQ(m.Subject.size(), 32766 - 9);
    // Twelve more characters make 32,778, which is over the limit and raises a different error
    // from a missing separator.
    EXPECT_EQ(errorOf([&] { m.CreateFromText(QStringLiteral("Subject: new") + fits + QStringLiteral("\r\n\r\n")); }),
              nb::RuntimeError::Overflow);
    // The subject and headers are still those of the text that fitted, so the length is checked
    // before anything is assigned.
    EXPECT_EQ(m.Subject.size(), 32766 - 9);
    EXPECT_EQ(m.Headers, fits);
}

TEST(InternetMessageList, KeysPositionsAndRemoval)
{
    auto a = std::make_shared<InternetMessage>();
    auto b = std::make_shared<InternetMessage>();
    auto c = std::make_shared<InternetMessage>();
    a->Subject = QStringLiteral("a");
    InternetMessageList list;
    list.Add(a);
    list.Add(b, QStringLiteral("second"));
    list.Add(c);
    EXPECT_EQ(list.Count(), 3);
    // Keys are compared without regard to case, which is also why "Second" is refused as a
    // duplicate below.
    EXPECT_EQ(list.Item(QStringLiteral("SECOND")), b);
    EXPECT_EQ(list.Item(1)->Subject, QStringLiteral("a"));

    EXPECT_EQ(errorOf([&] { list.Add(c, QStringLiteral("Second")); }), 457);
    // Positions run from 1 to Count, so with three entries both 0 and 4 are out of range.
    EXPECT_EQ(errorOf([&] { list.Item(0); }), nb::RuntimeError::InvalidCall);
    EXPECT_EQ(errorOf([&] { list.Item(4); }), nb::RuntimeError::InvalidCall);
    EXPECT_EQ(errorOf([&] { list.Item(QStringLiteral("none")); }), nb::RuntimeError::InvalidCall);
    EXPECT_EQ(errorOf([&] { list.Remove(QStringLiteral("none")); }), nb::RuntimeError::InvalidCall);
    EXPECT_EQ(list.Count(), 3);

    // Removing by position moves the later entries down by one, while the key of b goes on finding
    // it.
    list.Remove(1);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Item(1), b);
    EXPECT_EQ(list.Item(2), c);
    list.Remove(QStringLiteral("second"));
    EXPECT_EQ(list.Count(), 1);

    // The message lives on while someone holds it.
    std::weak_ptr<InternetMessage> weak = c;
    // The list now holds the only strong reference, at position 1.
    c.reset();
    EXPECT_FALSE(weak.expired());
    std::vector<std::shared_ptr<InternetMessage>> walked;
    for (const auto& m : list)
        walked.push_back(m);
    EXPECT_EQ(walked.size(), 1u);
    // The vector holds copies of the shared pointers, so it must be emptied before the removal can
    // free the message.
    walked.clear();
    list.Remove(1);
    EXPECT_TRUE(weak.expired());
}
