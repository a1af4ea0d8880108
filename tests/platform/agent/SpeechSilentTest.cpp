// Speech with no audio device at all: the balloon still runs at speaking
// pace, the words arrive in order and nothing hangs.
#include "AgentFixture.h"

#include "platform/agent/AgentOptions.h"
#include "platform/agent/SpeechPlayer.h"
#include "platform/agent/SpeechSynthesizer.h"
#include "platform/agent/TextBound.h"
#include "platform/agent/WordBalloon.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QMenu>
#include <QScreen>

using namespace nbtest;

// One case of the parameterised test below. The text is UTF-8, since the test reads it with
// fromUtf8, and words is the exact count expected: punctuation adds none, so "You have three new
// messages!" is 5.
struct Sentence
{
    int32_t language;
    const char* text;
    int words;
};

class Synthesis : public ::testing::TestWithParam<Sentence>
{
};

TEST_P(Synthesis, GivesSoundAndEveryWordInOrder)
{
    const Sentence s = GetParam();
    const auto u = nb::SpeechSynthesizer::synthesize(QString::fromUtf8(s.text), s.language);
    ASSERT_TRUE(u.ok);
    EXPECT_EQ(u.sampleRate, 22050);
    EXPECT_GT(u.durationMs, 300);
    // Fatal, unlike most checks here: last() below needs a non-empty list.
    ASSERT_EQ(u.words.size(), s.words);
    for (int i = 1; i < u.words.size(); ++i) {
        EXPECT_GT(u.words[i].timeMs, u.words[i - 1].timeMs);
        EXPECT_GT(u.words[i].start, u.words[i - 1].start);
    }
    EXPECT_LT(u.words.last().timeMs, u.durationMs);
    // Not silence.
    const auto* samples = reinterpret_cast<const int16_t*>(u.pcm.constData());
    // The buffer counts bytes and a sample takes two, hence the halved size. Each comparison adds
    // 0 or 1, so the test wants over 1000 samples beyond amplitude 1000, about 45 ms in all at
    // 22050 Hz.
    int loud = 0;
    for (qsizetype i = 0; i < u.pcm.size() / 2; ++i)
        loud += std::abs(samples[i]) > 1000;
    EXPECT_GT(loud, 1000);
}

INSTANTIATE_TEST_SUITE_P(Languages, Synthesis,
                         ::testing::Values(Sentence{1033, "You have three new messages!", 5},
                                           Sentence{1049, "У вас три новых письма!", 5}));

// A failed synthesis still carries words and a duration, so ok set to false means no voice, not
// nothing to show. Empty text gives no words and zero length.
TEST(SynthesisLimits, UnknownLanguageAndEmptyTextGiveTimingOnly)
{
    const auto none = nb::SpeechSynthesizer::synthesize(QStringLiteral("Hallo Welt"), 1031);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.words.size(), 2);
    EXPECT_GT(none.durationMs, 0);
    const auto empty = nb::SpeechSynthesizer::synthesize(QString(), 1033);
    EXPECT_TRUE(empty.words.isEmpty());
    EXPECT_EQ(empty.durationMs, 0);
}

class SilentSpeech : public AgentTest
{
protected:
    // Loads and shows the character, then waits for the idling that follows. The word handler is
    // connected before anything can be spoken. Checks here are EXPECT because the fatal ASSERT
    // macros return void and cannot be used in a function returning a reference.
    nb::DesktopCharacter& shown()
    {
        auto& c = load();
        QObject::connect(&c, &nb::DesktopCharacter::wordSpoken, [this, &c](int i) {
            words << i;
            mouths << c.mouth();
        });
        c.Show();
        EXPECT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
        // Without this the IdleStart of the showing would stay in the log, and a test waiting for
        // the end of its speech would go on at once.
        log->events.clear();
        return c;
    }
    // Filled together by the wordSpoken handler: entry i of mouths is the mouth as it stood when
    // entry i of words was signalled.
    QList<int> words, mouths;
};

// Checks the condition the fixture's other tests rest on. It does not stop them, so when several
// fail together this is the result to read first.
TEST_F(SilentSpeech, NoDeviceIsThere)
{
    EXPECT_TRUE(QMediaDevices::defaultAudioOutput().isNull()) << "this test must run without audio";
}

TEST_F(SilentSpeech, TheBalloonRunsAtSpeakingPaceAndCloses)
{
    auto& c = shown();
    const QString text = QStringLiteral("Message 1 is from Ann, about, the picnic.");
    QElapsedTimer t;
    t.start();
    c.Speak(text);
    ASSERT_TRUE(waitFor([&] { return c.balloon()->isVisible(); }, 5000));
    // Has to be checked while the sentence is still running, hence straight after the balloon
    // appears.
    EXPECT_LT(c.balloon()->shownText().size(), text.size()) << "words appear one by one";
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 15000));
    const qint64 took = t.elapsed();
    EXPECT_GT(took, 1200) << "at speaking pace";
    // Eight words, numbered from 0: the figure 1 counts as a word, and the commas add none.
    EXPECT_EQ(words, QList<int>({0, 1, 2, 3, 4, 5, 6, 7}));
    for (int m : mouths)
        EXPECT_GT(m, 0) << "the mouth opens on each word";
    EXPECT_EQ(c.balloon()->shownText(), text);
    EXPECT_EQ(c.mouth(), -1);
    ASSERT_TRUE(waitFor([&] { return !c.balloon()->isVisible(); }, 4000)) << "closes shortly after";
}

TEST_F(SilentSpeech, TheBalloonStaysOnTheScreen)
{
    auto& c = shown();
    c.MoveTo(-40, -60); // a character partly off the top-left corner
    // The move ends in IdleStart too, so the balloon is asked for only once the character is in
    // its final place. The log is not cleared afterwards, which is why the next wait looks at the
    // balloon instead.
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    c.Speak(QStringLiteral("Can you still read this?"));
    ASSERT_TRUE(waitFor([&] { return c.balloon()->isVisible(); }, 5000));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(screen.contains(c.balloon()->geometry())) << "balloon at " << c.balloon()->x() << "," << c.balloon()->y();
    c.Stop();
}

TEST_F(SilentSpeech, WithTheBalloonOffTheSentenceStillTakesItsTime)
{
    // Stored before shown() loads the character, so the whole test runs with the balloon off.
    nb::AgentOptions(optionsFile()).setBalloon(false);
    auto& c = shown();
    QElapsedTimer t;
    t.start();
    c.Speak(QStringLiteral("One, two, three, four, five."));
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 15000));
    // IdleStart would also come if the sentence were skipped; the minimum time and the five words
    // show that it was really gone through.
    EXPECT_GT(t.elapsed(), 800);
    EXPECT_EQ(words.size(), 5);
    EXPECT_FALSE(c.balloon()->isVisible());
}

TEST_F(SilentSpeech, SentencesQueueAndStopCutsThemShort)
{
    auto& c = shown();
    c.Speak(QStringLiteral("First sentence here."));
    c.Speak(QStringLiteral("Second sentence here."));
    // Two of the first sentence's three words are out, so Stop finds one sentence to cut short and
    // another still queued.
    ASSERT_TRUE(waitFor([&] { return words.size() >= 2; }, 5000));
    c.Stop();
    EXPECT_FALSE(c.balloon()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }));
    // Leaves time for a late word or a second IdleStart to turn up before the checks below.
    QTest::qWait(300);
    // The first sentence has three words, so a fourth could only come from the second.
    EXPECT_LE(words.size(), 3) << "the second sentence was dropped";
    EXPECT_EQ(log->events, QStringList{QStringLiteral("IdleStart Genie")});
}

TEST_F(SilentSpeech, AnEmptySentenceEndsAtOnce)
{
    auto& c = shown();
    c.Speak(QString());
    // Any event will do: the point is that a sentence with no words does not hold up the queue.
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }, 3000));
}

TEST_F(SilentSpeech, RussianSpeechRuns)
{
    auto& c = shown();
    c.setLanguageID(1049);
    c.Speak(QStringLiteral("Добрый день!"));
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 10000));
    EXPECT_EQ(words, QList<int>({0, 1}));
}

TEST_F(SilentSpeech, AVeryLongSentenceKeepsTheBalloonSmallAndStopEndsIt)
{
    auto& c = shown();
    QString text;
    // 3000 times five characters, 15,000 in all.
    for (int i = 0; i < 3000; ++i)
        text += QStringLiteral("word ");
    c.Speak(text);
    ASSERT_TRUE(waitFor([&] { return c.balloon()->isVisible(); }, 20000));
    EXPECT_LT(c.balloon()->height(), 300);
    QTest::qWait(300);
    EXPECT_GT(words.size(), 0);
    // With nobody playing them the samples still go at speaking pace: the
    // synthesiser keeps only its few seconds ahead.
    const auto stream = c.player()->stream();
    ASSERT_TRUE(stream);
    EXPECT_FALSE(c.player()->usedAudio());
    // Still unfinished here: the synthesiser cannot run to the end of the text while its buffer is
    // bounded and read only at speaking pace.
    EXPECT_FALSE(stream->finished());
    EXPECT_GT(stream->pcm().taken(), 0);
    EXPECT_LE(stream->pcm().peakHeld(), nb::SpeechSynthesizer::StreamAheadBytes);
    c.Stop();
    EXPECT_FALSE(c.balloon()->isVisible());
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }));
    // Stop closes the balloon before it returns, but the synthesiser winds down afterwards, so
    // this is polled.
    EXPECT_TRUE(waitFor([&] { return !c.synthesizing(); }, 3000)) << "the synthesiser stops with the voice";
}

TEST_F(SilentSpeech, AHugeTextIsCutBeforeItIsSynthesisedOrShown)
{
    auto& c = shown();
    // A quarter megabyte: minutes of synthesis and hours of speech uncut.
    const QString text = QStringLiteral("word ").repeated(256 * 1024 / 5);
    c.Speak(text);
    ASSERT_TRUE(waitFor([&] { return c.balloon()->isVisible(); }, 20000));
    EXPECT_LE(c.balloon()->text().size(), nb::TextBound::SpeechLength);
    EXPECT_TRUE(c.balloon()->text().endsWith(QChar(0x2026))) << "the cut is marked";
    // The mark is a single QChar; without it the balloon's text must be an unchanged beginning of
    // the original.
    EXPECT_TRUE(text.startsWith(c.balloon()->text().chopped(1)));
    c.Stop();
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }));
}

// Whatever ends a long sentence while the synthesiser waits on its full
// buffer also ends the synthesis: the user hiding the character from its
// menu, or unloading it as the program does on its way out.
class EndingSpeech : public SilentSpeech, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(EndingSpeech, TheSynthesiserWaitingOnAFullBufferLetsGo)
{
    auto& c = shown();
    c.Speak(QStringLiteral("word ").repeated(400));
    ASSERT_TRUE(waitFor([&] { return c.player()->stream() != nullptr; }, 5000));
    // A share of the test's own keeps the stream readable after the character is unloaded. From
    // the Unload call on, c is not used again.
    std::shared_ptr<const nb::SpeechStream> stream = c.player()->stream();
    ASSERT_TRUE(waitFor([&] { return stream->pcm().held() >= stream->pcm().limit() / 2; }, 5000)) << "ahead by its buffer";
    ASSERT_FALSE(stream->finished());
    const QString how = QString::fromLatin1(GetParam());
    if (how == u"hide") {
        // createMenu hands the menu over to its caller and does not pop it up, so the action can
        // be triggered directly.
        std::unique_ptr<QMenu> menu(c.createMenu());
        QAction* hide = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == u"Hide")
                hide = a;
        ASSERT_TRUE(hide);
        hide->trigger();
        ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("Hide Genie %1").arg(nb::AgentControl::UserHid)); }, 5000));
    } else {
        agent->Characters().Unload(QStringLiteral("Genie"));
    }
    EXPECT_TRUE(stream->cancelled());
    // The synthesiser's own share of the stream goes when it returns.
    EXPECT_TRUE(waitFor([&] { return stream.use_count() == 1; }, 3000)) << "the synthesiser returned";
    EXPECT_FALSE(stream->finished());
}

INSTANTIATE_TEST_SUITE_P(Speech, EndingSpeech, ::testing::Values("hide", "unload"));
