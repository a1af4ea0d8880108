// Synthesis streamed into a bounded buffer with the real espeak-ng: the
// synthesiser runs ahead of its reader by no more than the buffer, stops
// when told even while it waits, and delivers what whole synthesis does.
#include "platform/agent/SpeechStream.h"
#include "platform/agent/SpeechSynthesizer.h"
#include "platform/agent/TextBound.h"

#include <QString>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Two thousand characters of ordinary sentences: close to two minutes.
QString longText()
{
    QString t;
    while (t.size() < nb::TextBound::SpeechLength)
        t += QStringLiteral("You have a new message from Ann about the picnic on Saturday, please read it soon. ");
    return t.left(nb::TextBound::SpeechLength);
}

// The synthesiser on a thread of its own, as the character runs it.
struct Synthesis
{
    explicit Synthesis(const QString& text, qint64 limit = nb::SpeechSynthesizer::StreamAheadBytes) : stream(limit)
    {
        thread = std::thread([this, text] { nb::SpeechSynthesizer::stream(text, 1033, stream); });
    }
    ~Synthesis()
    {
        stream.cancel();
        if (thread.joinable())
            thread.join();
    }
    // Until the synthesiser can put no more in: held within one block of
    // the bound (espeak's blocks are well under 4 KB).
    void waitUntilFull()
    {
        while (stream.pcm().held() + 4096 <= stream.pcm().limit() && !stream.finished())
            std::this_thread::yield();
    }
    nb::SpeechStream stream;
    std::thread thread;
};

TEST(SpeechStreaming, ALongTextWaitsForItsReaderAndStaysWithinTheBound)
{
    const QString text = longText();
    const auto whole = nb::SpeechSynthesizer::synthesize(text, 1033);
    ASSERT_TRUE(whole.ok);
    ASSERT_GT(whole.pcm.size(), 20 * nb::SpeechSynthesizer::StreamAheadBytes) << "long enough to matter";

    Synthesis s(text);
    s.waitUntilFull();
    EXPECT_FALSE(s.stream.finished()) << "nothing read, so the synthesiser waits";
    EXPECT_LT(s.stream.pcm().written(), whole.pcm.size() / 10);
    EXPECT_GT(s.stream.wordCount(), 0) << "the first words are known before the rest is synthesised";

    // Read as a device would, in small pieces; the words stay ahead of the
    // samples read.
    QByteArray heard;
    char chunk[4410];
    while (!s.stream.pcm().atEnd()) {
        const qint64 n = s.stream.pcm().read(chunk, sizeof chunk);
        heard.append(chunk, n);
        if (n == 0)
            std::this_thread::yield();
        EXPECT_LE(s.stream.pcm().held(), nb::SpeechSynthesizer::StreamAheadBytes);
    }
    s.thread.join();
    ASSERT_TRUE(s.stream.finished());
    EXPECT_TRUE(s.stream.voiced());
    EXPECT_LE(s.stream.pcm().peakHeld(), nb::SpeechSynthesizer::StreamAheadBytes);

    // Sentence by sentence comes to what the whole text gives: the same
    // words at nearly the same times, nearly as long.
    const auto words = s.stream.words();
    ASSERT_EQ(words.size(), whole.words.size());
    for (int i = 0; i < words.size(); ++i) {
        EXPECT_EQ(words[i].index, i);
        EXPECT_EQ(words[i].start, whole.words[i].start) << "word " << i;
        EXPECT_EQ(words[i].length, whole.words[i].length) << "word " << i;
        EXPECT_NEAR(words[i].timeMs, whole.words[i].timeMs, 1500) << "word " << i;
        if (i > 0) {
            EXPECT_GT(words[i].timeMs, words[i - 1].timeMs);
        }
    }
    EXPECT_EQ(s.stream.durationMs(), int(heard.size() / 2 * 1000 / 22050));
    EXPECT_NEAR(double(heard.size()), double(whole.pcm.size()), whole.pcm.size() * 0.05);
    EXPECT_LT(words.last().timeMs, s.stream.durationMs());
}

TEST(SpeechStreaming, StopWhileWaitingOnAFullBufferEndsTheSynthesis)
{
    Synthesis s(longText());
    s.waitUntilFull();
    ASSERT_FALSE(s.stream.finished());
    s.stream.cancel();
    s.thread.join(); // a synthesiser left waiting would hang here
    EXPECT_FALSE(s.stream.finished());
    EXPECT_EQ(s.stream.pcm().held(), 0);

    // The library was let go: the next sentence is spoken.
    const auto next = nb::SpeechSynthesizer::synthesize(QStringLiteral("Still here."), 1033);
    EXPECT_TRUE(next.ok);
    EXPECT_EQ(next.words.size(), 2);
}

TEST(SpeechStreaming, AStreamWaitingForTheLibraryStopsToo)
{
    // The first stream waits on its full buffer in the middle of a long
    // sentence, keeping the library; the second waits for the library.
    const QString oneSentence = QStringLiteral("and then some more ").repeated(15);
    Synthesis first(oneSentence);
    first.waitUntilFull();
    ASSERT_FALSE(first.stream.finished());
    Synthesis second(QStringLiteral("Waiting my turn."));
    second.stream.cancel();
    second.thread.join();
    EXPECT_EQ(second.stream.pcm().written(), 0);

    // Once the first is read, a third has its turn.
    Synthesis third(QStringLiteral("My turn now."));
    while (!first.stream.pcm().atEnd())
        first.stream.pcm().read(nullptr, 4096);
    while (!third.stream.pcm().atEnd())
        third.stream.pcm().read(nullptr, 4096);
    third.thread.join();
    EXPECT_TRUE(third.stream.voiced());
    EXPECT_EQ(third.stream.wordCount(), 3);
}

struct Fallback
{
    const char* name;
    const char* text;
    const char* voice;
    int words;
};

class StreamFallback : public ::testing::TestWithParam<Fallback>
{
};

TEST_P(StreamFallback, WithoutAVoiceTheWordsComeAtAPaceAndNoSamples)
{
    const Fallback f = GetParam();
    nb::SpeechStream s(nb::SpeechSynthesizer::StreamAheadBytes);
    nb::SpeechSynthesizer::stream(QString::fromUtf8(f.text), QString::fromLatin1(f.voice), 175, s);
    EXPECT_TRUE(s.finished());
    EXPECT_FALSE(s.voiced());
    EXPECT_EQ(s.pcm().written(), 0);
    EXPECT_TRUE(s.pcm().atEnd());
    EXPECT_EQ(s.wordCount(), f.words);
    EXPECT_EQ(s.durationMs() > 0, f.words > 0);
}

INSTANTIATE_TEST_SUITE_P(Speech, StreamFallback,
                         ::testing::Values(Fallback{"NoVoiceForTheLanguage", "Hallo Welt", "", 2},
                                           Fallback{"AVoiceTheLibraryLacks", "Hallo Welt", "xx-nonesuch", 2},
                                           Fallback{"EmptyText", "", "en-us", 0},
                                           Fallback{"OnlySpaces", "   ", "en-us", 0}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
