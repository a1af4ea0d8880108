// The speech engine heard through synthetic voices: each command's phrase
// in several voices and paces is recognised as that command, everyday
// sentences are not taken for any.
#include "SpokenPhrases.h"

#include "platform/agent/PocketSphinxRecognizer.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <functional>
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

// Pink noise of the given RMS (Paul Kellet's filter over white noise from a
// fixed seed), as a fan or a busy room makes.
std::vector<double> pinkNoise(size_t count, double rms)
{
    std::vector<double> pink(count);
    uint32_t seed = 2024;
    double b0 = 0, b1 = 0, b2 = 0, b3 = 0, b4 = 0, b5 = 0, b6 = 0, power = 0;
    for (double& p : pink) {
        seed = seed * 1664525u + 1013904223u;
        const double white = double(seed >> 8) / double(1u << 24) * 2 - 1;
        b0 = 0.99886 * b0 + white * 0.0555179;
        b1 = 0.99332 * b1 + white * 0.0750759;
        b2 = 0.96900 * b2 + white * 0.1538520;
        b3 = 0.86650 * b3 + white * 0.3104856;
        b4 = 0.55000 * b4 + white * 0.5329522;
        b5 = -0.7616 * b5 - white * 0.0168980;
        p = b0 + b1 + b2 + b3 + b4 + b5 + b6 + white * 0.5362;
        b6 = white * 0.115926;
        power += p * p;
    }
    const double gain = rms / std::sqrt(std::max(1e-9, power / double(std::max<size_t>(1, count))));
    for (double& p : pink)
        p *= gain;
    return pink;
}

std::vector<int16_t> mixed(const std::vector<int16_t>& sound, const std::vector<double>& noise)
{
    std::vector<int16_t> out(sound.size());
    for (size_t i = 0; i < sound.size(); ++i)
        out[i] = int16_t(std::clamp(std::lround(sound[i] + noise[i % noise.size()]), -32768L, 32767L));
    return out;
}

// Pink noise snrDb below the speech's level (over its words, not the
// pauses around them).
std::vector<int16_t> withPinkNoise(const std::vector<int16_t>& speech, double snrDb)
{
    double power = 0;
    size_t voiced = 0;
    for (int16_t s : speech)
        if (std::abs(s) > 300) {
            power += double(s) * s;
            ++voiced;
        }
    return mixed(speech, pinkNoise(speech.size(), std::sqrt(power / double(std::max<size_t>(1, voiced))) * std::pow(10.0, -snrDb / 20)));
}

// The words with only 0.05 s before them: the microphone opened just then.
std::vector<int16_t> startingEarly(const std::vector<int16_t>& pcm)
{
    const auto first = std::find_if(pcm.begin(), pcm.end(), [](int16_t s) { return std::abs(s) > 300; });
    return std::vector<int16_t>(first - std::min<std::ptrdiff_t>(800, first - pcm.begin()), pcm.end());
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

TEST(Recognizer, EachCommandIsHeardWhenItStartsAtOnceOrThroughNoise)
{
    // What a microphone opened just before the words, or a quiet fan, makes
    // of each command (benchmarks/voice measures louder noise).
    listenFor(kProgramPhrases);
    recognizer().setStrictPhrases({QStringLiteral("end nimbrelle")});
    struct Condition
    {
        const char* name;
        std::function<std::vector<int16_t>(const std::vector<int16_t>&)> apply;
    };
    const Condition conditions[] = {
        {"0.05 s before the words", startingEarly},
        {"pink noise 25 dB below", [](const std::vector<int16_t>& pcm) { return withPinkNoise(pcm, 25); }},
    };
    for (const Voice& v : testVoices().mid(0, 3))
        for (const QString& phrase : kProgramPhrases) {
            const std::vector<int16_t> pcm = speak(phrase, v);
            ASSERT_FALSE(pcm.empty()) << v.name;
            for (const Condition& c : conditions)
                EXPECT_EQ(hear(recognizer(), c.apply(pcm)).toStdString(), phrase.toStdString())
                    << v.name << " at " << v.wordsPerMinute << " wpm, " << c.name;
        }
    recognizer().setStrictPhrases({});
}

TEST(Recognizer, EachCommandIsHeardThroughAnyMicrophone)
{
    // A quiet microphone or one that dulls the highs shifts every feature
    // by the same amount; only normalising by the utterance's own mean
    // takes that shift out again.
    listenFor(kProgramPhrases);
    recognizer().setStrictPhrases({QStringLiteral("end nimbrelle")});
    struct Channel
    {
        const char* name;
        std::function<std::vector<int16_t>(const std::vector<int16_t>&)> apply;
    };
    const Channel channels[] = {
        {"20 dB quieter", [](const std::vector<int16_t>& pcm) {
             std::vector<int16_t> out(pcm.size());
             std::transform(pcm.begin(), pcm.end(), out.begin(), [](int16_t s) { return int16_t(s / 10); });
             return out;
         }},
        {"dull", [](const std::vector<int16_t>& pcm) {
             std::vector<int16_t> out(pcm.size());
             double y = 0;
             for (size_t i = 0; i < pcm.size(); ++i)
                 out[i] = int16_t(std::lround(y = 0.7 * y + 0.3 * pcm[i]));
             return out;
         }},
        {"bright", [](const std::vector<int16_t>& pcm) {
             std::vector<int16_t> out(pcm.size());
             for (size_t i = 0; i < pcm.size(); ++i)
                 out[i] = int16_t(std::clamp(std::lround(pcm[i] - 0.8 * (i ? pcm[i - 1] : 0)), -32768L, 32767L));
             return out;
         }},
    };
    for (const Voice& v : testVoices().mid(0, 3))
        for (const QString& phrase : kProgramPhrases) {
            const std::vector<int16_t> pcm = speak(phrase, v);
            ASSERT_FALSE(pcm.empty()) << v.name;
            for (const Channel& c : channels)
                EXPECT_EQ(hear(recognizer(), c.apply(pcm)).toStdString(), phrase.toStdString())
                    << v.name << " at " << v.wordsPerMinute << " wpm, " << c.name;
        }
    recognizer().setStrictPhrases({});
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
    // Noise alone has no loud frames over its own floor to leave in pauses.
    for (double rms : {100.0, 1000.0, 6000.0})
        EXPECT_EQ(hear(recognizer(), mixed(std::vector<int16_t>(16000 * 2, 0), pinkNoise(16000 * 2, rms))), QString()) << rms;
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
