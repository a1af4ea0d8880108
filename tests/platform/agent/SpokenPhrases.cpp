/*
 * Turns text into samples as a 16 kHz microphone would give them. The path runs through speak,
 * which has espeak-ng say the text, brings the result to 16 kHz with resample and sets it between
 * two stretches of silence; withoutLeadingPause cuts the front silence off again. The voices and
 * sentence lists are built on first use and handed out by reference, so they stay valid for the
 * rest of the run.
 */
#include "SpokenPhrases.h"

#include "platform/agent/SpeechSynthesizer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace nbtest {

const QList<Voice>& testVoices()
{
    static const QList<Voice> voices{
        {"en-us", 175}, {"en-us+m3", 140}, {"en-us+f2", 190}, {"en+m1", 160}, {"en-us+f4", 150},
    };
    return voices;
}

// Each output sample is a weighted sum of the input samples around the same moment. An empty input
// gives an empty result; fromRate must not be zero, as it divides.
std::vector<int16_t> resample(const int16_t* samples, int count, int fromRate, int toRate)
{
    // Windowed sinc, cut off below the lower of the two Nyquist limits.
    const double ratio = double(toRate) / fromRate;
    // From 22050 to 16000 Hz the ratio is about 0.726 and the cutoff about 0.689; going up, the
    // ratio is capped at 1 and the cutoff is 0.95. The margin leaves room for the filter's slope,
    // which would otherwise fold back as aliasing.
    const double cutoff = std::min(1.0, ratio) * 0.95;
    constexpr int kHalf = 16;
    const int outCount = int(std::floor(count * ratio));
    std::vector<int16_t> out(size_t(std::max(0, outCount)));
    for (int n = 0; n < outCount; ++n) {
        const double centre = n / ratio;
        // A lower cutoff stretches the sinc, so the window widens with it: at 0.689 it reaches
        // about 23 input samples either side.
        const int first = int(std::ceil(centre - kHalf / cutoff)), last = int(std::floor(centre + kHalf / cutoff));
        double sum = 0;
        // Neighbours beyond either end are left out, which counts them as silence.
        for (int k = std::max(0, first); k <= std::min(count - 1, last); ++k) {
            const double x = (k - centre) * cutoff;
            const double sinc = x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
            const double w = 0.5 + 0.5 * std::cos(std::numbers::pi * x / kHalf);
            // The last factor makes up for the stretched sinc, whose weights add up to about 1 /
            // cutoff, and so keeps the loudness.
            sum += samples[k] * sinc * w * cutoff;
        }
        // The filter can overshoot a full-scale input; without the clamp a loud peak would wrap to
        // the opposite sign.
        out[size_t(n)] = int16_t(std::clamp(std::lround(sum), -32768L, 32767L));
    }
    return out;
}

std::vector<int16_t> speak(const QString& text, const Voice& voice)
{
    const nb::SpeechSynthesizer::Utterance u =
        nb::SpeechSynthesizer::synthesize(text, QString::fromLatin1(voice.name), voice.wordsPerMinute);
    // A failed synthesis gives an empty vector without padding, so a caller can tell it from
    // speech.
    if (!u.ok)
        return {};
    std::vector<int16_t> pcm =
        resample(reinterpret_cast<const int16_t*>(u.pcm.constData()), int(u.pcm.size() / 2), u.sampleRate, 16000);
    std::vector<int16_t> padded(4000, 0); // a quarter second either side
    padded.insert(padded.end(), pcm.begin(), pcm.end());
    padded.insert(padded.end(), 4000, 0);
    return padded;
}

const QStringList& everydaySentences()
{
    static const QStringList sentences{
        QStringLiteral("what time is it"),
        QStringLiteral("good morning everybody"),
        QStringLiteral("the weather is lovely today"),
        QStringLiteral("could you pass me the salt"),
        QStringLiteral("I will call you back later"),
        QStringLiteral("turn off the lights please"),
        QStringLiteral("where are my keys"),
        QStringLiteral("let's have lunch on friday"),
        QStringLiteral("the train was late again"),
        QStringLiteral("open the window"),
        QStringLiteral("play some music"),
        QStringLiteral("how are you doing"),
        QStringLiteral("send a letter to grandma"),
        QStringLiteral("this is a nice picture"),
        QStringLiteral("hello"),
        QStringLiteral("thank you very much"),
        // near a command
        QStringLiteral("check the weather"),
        QStringLiteral("the last time"),
        QStringLiteral("show all the pictures"),
        QStringLiteral("launch the rocket"),
        QStringLiteral("set the table"),
        QStringLiteral("the end of the road"),
        QStringLiteral("mail a letter"),
        QStringLiteral("a famous quote"),
    };
    return sentences;
}

const QStringList& heldOutSentences()
{
    static const QStringList sentences{
        // near a command
        QStringLiteral("check the mail later"),
        QStringLiteral("check it"),
        QStringLiteral("last night"),
        QStringLiteral("show me"),
        QStringLiteral("lunch time"),
        QStringLiteral("end of the day"),
        QStringLiteral("set up the meeting"),
        QStringLiteral("check your email"),
        QStringLiteral("the last quarter"),
        QStringLiteral("show all of them"),
        QStringLiteral("launch the program"),
        QStringLiteral("the end"),
        QStringLiteral("send mail"),
        QStringLiteral("all quiet"),
        // ordinary
        QStringLiteral("my phone is ringing"),
        QStringLiteral("see you tomorrow"),
        QStringLiteral("what is for dinner"),
        QStringLiteral("please close the door"),
        QStringLiteral("the cat is asleep"),
        QStringLiteral("it is raining outside"),
        QStringLiteral("can you hear me"),
        QStringLiteral("I need a coffee"),
    };
    return sentences;
}

std::vector<int16_t> withoutLeadingPause(std::vector<int16_t> pcm)
{
    // If no sample is louder than 300 either way, first is the end and the erase leaves nothing.
    const auto first = std::find_if(pcm.begin(), pcm.end(), [](int16_t s) { return std::abs(s) > 300; });
    pcm.erase(pcm.begin(), first);
    return pcm;
}

} // namespace nbtest
