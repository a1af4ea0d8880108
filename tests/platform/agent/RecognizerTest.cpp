// The speech engine heard through synthetic voices: each command's phrase
// in several voices and paces is recognised as that command, everyday
// sentences are not taken for any.
#include "SpokenPhrases.h"

#include "platform/agent/PocketSphinxRecognizer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace nbtest;

namespace {

// The voice texts the program gives its character's commands.
const QStringList kProgramPhrases{
    QStringLiteral("check mail"),          QStringLiteral("last quote"),      QStringLiteral("show all quotes"),
    QStringLiteral("launch mail program"), QStringLiteral("setup nimbrelle"), QStringLiteral("end nimbrelle"),
};

QString hear(nb::SpeechRecognizer& r, const std::vector<int16_t>& pcm)
{
    r.begin();
    // In the pieces a microphone delivers (100 ms).
    for (size_t at = 0; at < pcm.size(); at += 1600)
        r.feed(pcm.data() + at, int(std::min<size_t>(1600, pcm.size() - at)));
    return r.finish();
}

nb::PocketSphinxRecognizer& recognizer()
{
    // The model loads once for the suite.
    static nb::PocketSphinxRecognizer r;
    return r;
}

void listenFor(const QStringList& phrases)
{
    QStringList skipped;
    QString error;
    ASSERT_TRUE(recognizer().setPhrases(phrases, &skipped, &error)) << error.toStdString();
    ASSERT_TRUE(skipped.isEmpty()) << skipped.join(u',').toStdString();
}

} // namespace

TEST(Recognizer, EachCommandIsHeardInEveryVoice)
{
    listenFor(kProgramPhrases);
    for (const Voice& v : testVoices().mid(0, 3))
        for (const QString& phrase : kProgramPhrases) {
            const std::vector<int16_t> pcm = speak(phrase, v);
            ASSERT_FALSE(pcm.empty()) << v.name;
            EXPECT_EQ(hear(recognizer(), pcm), phrase) << v.name << " at " << v.wordsPerMinute << " wpm";
        }
}

TEST(Recognizer, MostEverydaySpeechIsNoCommand)
{
    // A plain grammar takes nearly every sentence for its nearest command;
    // the comparison with free phones must turn most of them down, also
    // those that share words with a command (benchmarks/voice measures the
    // rate in more voices and on sentences it was not tuned on).
    listenFor(kProgramPhrases);
    QStringList taken;
    const QList<Voice> voices = testVoices().mid(0, 3);
    for (const Voice& v : voices)
        for (const QString& sentence : everydaySentences()) {
            const QString heard = hear(recognizer(), speak(sentence, v));
            if (!heard.isEmpty())
                taken << sentence + QStringLiteral(" (") + QLatin1String(v.name) + QStringLiteral(") -> ") + heard;
        }
    EXPECT_LE(taken.size(), voices.size() * everydaySentences().size() / 3) << taken.join(QStringLiteral("; ")).toStdString();
}

TEST(Recognizer, SilenceAndNoiseAreNoCommand)
{
    listenFor(kProgramPhrases);
    EXPECT_EQ(hear(recognizer(), std::vector<int16_t>(16000 * 2, 0)), QString());
    std::vector<int16_t> hiss(16000 * 2);
    uint32_t seed = 12345;
    for (auto& s : hiss) {
        seed = seed * 1664525u + 1013904223u;
        s = int16_t(int(seed >> 20) - 2048);
    }
    EXPECT_EQ(hear(recognizer(), hiss), QString());
}

TEST(Recognizer, TheSameSoundIsJudgedAlikeWhateverWasHeardBefore)
{
    // Nothing of one utterance (the running cepstral mean, the dither's
    // generator) may tip the verdict on the next: the same recording must
    // come out the same to the last bit of its score.
    listenFor(kProgramPhrases);
    const std::vector<int16_t> setup = speak(QStringLiteral("setup nimbrelle"), testVoices().at(2));
    std::vector<int16_t> loudOther = speak(QStringLiteral("the train was late again and again"), testVoices().at(3));
    for (int16_t& s : loudOther)
        s = int16_t(std::clamp(s * 4, -32768, 32767));
    const std::vector<int16_t> hiss(16000, 2000);
    const QString first = hear(recognizer(), setup);
    const double margin = recognizer().lastMargin();
    ASSERT_EQ(first, QStringLiteral("setup nimbrelle"));
    for (const std::vector<int16_t>* before : std::initializer_list<const std::vector<int16_t>*>{&loudOther, &hiss, &setup}) {
        hear(recognizer(), *before);
        EXPECT_EQ(hear(recognizer(), setup), first);
        EXPECT_EQ(recognizer().lastMargin(), margin);
    }
}

TEST(Recognizer, AStrictPhraseIsHeardOnlyWhenClear)
{
    // The exit's phrase: sentences that begin like it were taken for it
    // under the ordinary bar. (Not all of them are turned down under the
    // strict one, so the program asks before it goes.)
    listenFor(kProgramPhrases);
    recognizer().setStrictPhrases({QStringLiteral("end nimbrelle")});
    for (const Voice& v : testVoices().mid(0, 2)) {
        EXPECT_EQ(hear(recognizer(), speak(QStringLiteral("end nimbrelle"), v)), QStringLiteral("end nimbrelle")) << v.name;
        for (const char* said : {"end the meeting", "end of story", "end of the day", "send a letter to grandma"})
            EXPECT_NE(hear(recognizer(), speak(QString::fromLatin1(said), v)), QStringLiteral("end nimbrelle")) << said << " (" << v.name << ")";
    }
    recognizer().setStrictPhrases({});
}

TEST(Recognizer, APhraseDroppedFromTheListIsNoLongerHeard)
{
    listenFor({QStringLiteral("last quote"), QStringLiteral("show all quotes")});
    const std::vector<int16_t> checkMail = speak(QStringLiteral("check mail"), testVoices().at(1));
    EXPECT_EQ(hear(recognizer(), checkMail), QString());
    EXPECT_EQ(hear(recognizer(), speak(QStringLiteral("last quote"), testVoices().first())), QStringLiteral("last quote"));
    listenFor(kProgramPhrases);
    EXPECT_EQ(hear(recognizer(), checkMail), QStringLiteral("check mail"));
}

TEST(Recognizer, PhrasesWithWordsItCannotSayAreSkipped)
{
    QStringList skipped;
    QString error;
    ASSERT_TRUE(recognizer().setPhrases({QStringLiteral("check mail"), QStringLiteral("frobnicate the qwzzx")}, &skipped, &error));
    EXPECT_EQ(skipped, QStringList{QStringLiteral("frobnicate the qwzzx")});
    EXPECT_EQ(hear(recognizer(), speak(QStringLiteral("check mail"), testVoices().first())), QStringLiteral("check mail"));
}

TEST(Recognizer, NoModelMeansNoListeningAndSaysWhy)
{
    QTemporaryDir empty;
    nb::PocketSphinxRecognizer r(empty.path());
    QString error;
    EXPECT_FALSE(r.setPhrases(kProgramPhrases, nullptr, &error));
    EXPECT_TRUE(error.contains(empty.path())) << error.toStdString();
    r.begin();
    EXPECT_EQ(r.finish(), QString());
}

TEST(Recognizer, NearMissesLoseToGeneralEnglish)
{
    // Sentences the grammar and free phones both let through as a command
    // (the nearest phrase explains its own stretch about as well as free
    // phones do): over the whole utterance, general English explains them
    // clearly better. Each is heard by a recogniser of its own, so what
    // the suite heard before moves its scores little; each leads the
    // phrase by well over the bar. (The commands still holding up against
    // the rival is what the tests above check.)
    const struct
    {
        const char* said;
        int voice;
    } nearMisses[] = {
        {"launch a new program", 0},
        {"end of story", 3},
        {"let's have lunch on friday", 3},
    };
    for (const auto& n : nearMisses) {
        const Voice& v = testVoices().at(n.voice);
        const std::vector<int16_t> pcm = speak(QString::fromLatin1(n.said), v);
        nb::PocketSphinxRecognizer fresh;
        fresh.setRival(true);
        QString error;
        ASSERT_TRUE(fresh.setPhrases(kProgramPhrases, nullptr, &error)) << error.toStdString();
        fresh.setStrictPhrases({QStringLiteral("end nimbrelle")});
        EXPECT_EQ(hear(fresh, pcm).toStdString(), "") << n.said << " (" << v.name << ")";
    }
}
