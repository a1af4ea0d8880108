// How well the character hears: each of the program's six voice texts in
// many renderings (recognised of N), clean, starting 0.05 s after the
// microphone opens, and with pink noise at -30 and -20 dB; near misses of
// the commands and ordinary speech (rejected of M, apart), and how often any
// of it was taken for "end nimbrelle"; for espeak-ng and, reported apart,
// for the other synthesisers Debian has (flite, festival, MBROLA voices
// through espeak-ng, pico) when they are installed (run.sh installs them).
// Then through a real audio server: key down to first sample, commands
// said right after the key, release to Command (median, p95), CPU while
// listening and not, and the process's RSS before the first listen, after
// it and once the engine is let go. Then through a server started as a
// desktop session has it (idle devices suspended) with speech played by
// paplay 0.05, 0.2 and 0.4 s after the key: heard of N and key down to
// first sample.
// Goals: >= 95 % per command (also at 0.05 s and -20 dB), other speech
// taken for "end nimbrelle" < 0.5 %, near misses >= 70 % and ordinary
// speech >= 95 % rejected, key down to first sample <= 50 ms, release to
// Command <= 300 ms, 0 % CPU idle, RSS <= 50 MB before the first listen.
//
//   bench_voice [--recognition-only] [--source espeak-ng|flite|festival|mbrola|pico] [--rival-sweep]
//               [--audio-server-only] [--suspending-server-only]
#include "benchmarks/BenchmarkClock.h"
#include "PulseServer.h"
#include "SpokenPhrases.h"

#include "platform/agent/DesktopAgent.h"
#include "platform/agent/DesktopCharacter.h"
#include "platform/agent/ListeningController.h"
#include "platform/agent/ListeningTip.h"
#include "platform/agent/PocketSphinxRecognizer.h"
#include "platform/agent/RecognitionWorker.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <limits>
#include <cstdio>
#include <ctime>
#include <malloc.h>

using namespace nbtest;

namespace {

// In lower case, because sentences are lowered before their words are looked up here and what was
// heard is compared letter for letter.
const QStringList kPhrases{
    QStringLiteral("check mail"),          QStringLiteral("last quote"),      QStringLiteral("show all quotes"),
    QStringLiteral("launch mail program"), QStringLiteral("setup nimbrelle"), QStringLiteral("end nimbrelle"),
};
// Runs parallel to kPhrases: ListeningCharacter pairs the two by index, so an entry added or moved
// in one has to be added or moved in the other.
const char* const kNames[] = {"CheckMail", "LastQuote", "AllQuotes", "Launch", "Setup", "End"};

// More renderings than the tests use: every test voice at three paces.
QList<Voice> renderings()
{
    // Seven voices at three paces make 21 renderings of each text.
    QList<Voice> out;
    for (const char* name : {"en-us", "en-us+m3", "en-us+f2", "en+m1", "en-us+f4", "en-us+m7", "en-gb-x-rp"})
        for (int wpm : {130, 170, 210})
            out.append({name, wpm});
    return out;
}

// Runs one utterance through the recogniser in blocks of 1,600 samples, 0.1 s at 16 kHz, as a
// microphone would deliver it. The last block is whatever remains: 3,500 samples go in as 1,600,
// 1,600 and 300. An empty result counts as a rejection in the tables.
QString hear(nb::SpeechRecognizer& r, const std::vector<int16_t>& pcm)
{
    r.begin();
    for (size_t at = 0; at < pcm.size(); at += 1600)
        r.feed(pcm.data() + at, int(std::min<size_t>(1600, pcm.size() - at)));
    return r.finish();
}

using nbbench::cpuSeconds;
using nbbench::runFor;

// Keeps the event loop turning while it waits, so signals queued to this thread can arrive and
// change what done() tests. The condition is tested before the clock, so one that already holds
// returns true at once; false means that it did not come true within ms.
bool runUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// The clock counts the CPU time of all the process's threads, the recognition thread included, so
// the figure may pass 100. With 0.25 s of CPU over 5 s of wall time it is 5 %.
double percentOfCore(int ms)
{
    QElapsedTimer wall;
    const double cpu0 = cpuSeconds();
    wall.start();
    runFor(ms);
    return 100.0 * (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
}

// Speech as another synthesiser says it, 16 kHz, with the same pauses as
// speak(); empty when the synthesiser is missing or fails.
std::vector<int16_t> fromWav(const QString& wav, double tempo)
{
    QProcess sox;
    QStringList args{QStringLiteral("-q"), wav, QStringLiteral("-r"), QStringLiteral("16000"), QStringLiteral("-c"), QStringLiteral("1"),
                     QStringLiteral("-b"), QStringLiteral("16"), QStringLiteral("-e"), QStringLiteral("signed"),
                     QStringLiteral("-t"), QStringLiteral("raw"), QStringLiteral("-")};
    // An effect follows the output name on sox's command line, so it has to be appended last.
    // tempo changes the pace and leaves the pitch as it is; at 1.0 the effect is left out
    // altogether.
    if (tempo != 1.0)
        args << QStringLiteral("tempo") << QString::number(tempo);
    sox.start(QStringLiteral("sox"), args);
    // waitForFinished also returns false when sox could not be started, so a machine without it
    // takes this way out too.
    if (!sox.waitForFinished(30000) || sox.exitCode() != 0)
        return {};
    const QByteArray raw = sox.readAllStandardOutput();
    // 4,000 zero samples are 0.25 s of silence at 16 kHz; the same is added behind the words.
    std::vector<int16_t> out(4000, 0);
    const auto* s = reinterpret_cast<const int16_t*>(raw.constData());
    // The raw stream is bytes, two to a sample, so half its size is the number of samples.
    out.insert(out.end(), s, s + raw.size() / 2);
    out.insert(out.end(), 4000, 0);
    // No output yields an empty vector rather than 0.5 s of bare silence, since callers take empty
    // as "could not be rendered" and skip it.
    return raw.isEmpty() ? std::vector<int16_t>{} : out;
}

// True only when the program started, ended by itself within 60 s and returned 0. A missing
// synthesiser therefore shows up as a failed render, not as an error of its own.
bool run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One voice at one pace. say() returns 16 kHz mono samples, or nothing when the text could not be
// rendered; callers leave such a text out of their counts.
struct Rendering
{
    QString name;
    std::function<std::vector<int16_t>(const QString&)> say;
};

// Each synthesiser's renderings: its voices at three paces (sox's tempo for
// the others; espeak-ng's own rate).
QList<Rendering> renderingsOf(const QString& source, const QString& scratch)
{
    QList<Rendering> out;
    if (source == QLatin1String("espeak-ng")) {
        for (const Voice& v : renderings())
            out.append({QStringLiteral("%1 %2 wpm").arg(QLatin1String(v.name)).arg(v.wordsPerMinute),
                        [v](const QString& text) { return speak(text, v); }});
        return out;
    }
    // Renders once per voice and text into a wav; the paces are made from it.
    const auto wavCache = std::make_shared<QHash<QString, QString>>();
    // Turns one voice into three renderings, slow to fast, so four flite voices give 12. The
    // synthesiser runs at the first say() of a text; the other two paces only run sox over the
    // stored wav.
    const auto add = [&](const QString& voice, const std::function<bool(const QString& text, const QString& wav)>& render) {
        for (double tempo : {0.8, 1.0, 1.25})
            out.append({QStringLiteral("%1 x%2").arg(voice).arg(tempo), [=](const QString& text) {
                            // The voice is part of the key, as in "flite kal|last quote"; by the
                            // text alone, one voice would be given another's recording.
                            const QString key = voice + QLatin1Char('|') + text;
                            QString wav = wavCache->value(key);
                            if (wav.isEmpty()) {
                                // The number of entries so far names the file: r0.wav, then
                                // r1.wav. A render that fails adds no entry, so the next one takes
                                // the same name and the failed text is tried again when it is next
                                // asked for.
                                wav = QDir(scratch).filePath(QStringLiteral("r%1.wav").arg(wavCache->size()));
                                if (!render(text, wav))
                                    return std::vector<int16_t>{};
                                wavCache->insert(key, wav);
                            }
                            return fromWav(wav, tempo);
                        }});
    };
    if (source == QLatin1String("flite")) {
        for (const char* v : {"kal", "awb", "rms", "slt"})
            add(QStringLiteral("flite %1").arg(QLatin1String(v)), [v](const QString& text, const QString& wav) {
                return run(QStringLiteral("flite"), {QStringLiteral("-voice"), QLatin1String(v), QStringLiteral("-t"), text, QStringLiteral("-o"), wav});
            });
    } else if (source == QLatin1String("festival")) {
        for (const char* v : {"kal_diphone", "cmu_us_slt_arctic_hts"})
            add(QStringLiteral("festival %1").arg(QLatin1String(v)), [v, scratch](const QString& text, const QString& wav) {
                // One file serves every text. That works because run() waits for text2wave to end
                // before the next text is written.
                const QString txt = QDir(scratch).filePath(QStringLiteral("say.txt"));
                QFile f(txt);
                if (!f.open(QIODevice::WriteOnly))
                    return false;
                f.write(text.toUtf8() + '\n');
                // Closed before text2wave starts, so that the text is on disk and not still in the
                // buffer.
                f.close();
                return run(QStringLiteral("text2wave"),
                           {QStringLiteral("-eval"), QStringLiteral("(voice_%1)").arg(QLatin1String(v)), txt, QStringLiteral("-o"), wav});
            });
    } else if (source == QLatin1String("mbrola")) {
        for (const char* v : {"mb-us1", "mb-us2", "mb-us3", "mb-en1"})
            add(QStringLiteral("espeak-ng %1").arg(QLatin1String(v)), [v](const QString& text, const QString& wav) {
                return run(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QLatin1String(v), QStringLiteral("-w"), wav, text});
            });
    } else if (source == QLatin1String("pico")) {
        for (const char* v : {"en-US", "en-GB"})
            add(QStringLiteral("pico %1").arg(QLatin1String(v)), [v](const QString& text, const QString& wav) {
                return run(QStringLiteral("pico2wave"), {QStringLiteral("-l"), QLatin1String(v), QStringLiteral("-w"), wav, text});
            });
    }
    // A source name that matches no branch leaves the list empty, and recognition() then prints a
    // line and returns.
    return out;
}

// Pink noise from sox at the given level, 16 kHz, a minute of it.
std::vector<int16_t> pinkNoise(int dB)
{
    // sox takes no input file (-n) and synthesises the noise itself: 60 s at 16,000 samples a
    // second, 960,000 samples. The level is applied as a volume in dB, so a lower number is
    // quieter noise. Empty when sox is missing or fails.
    QProcess sox;
    sox.start(QStringLiteral("sox"), {QStringLiteral("-q"), QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("16000"),
                                       QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("16"),
                                       QStringLiteral("-e"), QStringLiteral("signed"), QStringLiteral("-t"), QStringLiteral("raw"),
                                       QStringLiteral("-"), QStringLiteral("synth"), QStringLiteral("60"), QStringLiteral("pinknoise"),
                                       QStringLiteral("vol"), QStringLiteral("%1dB").arg(dB)});
    if (!sox.waitForFinished(30000) || sox.exitCode() != 0)
        return {};
    const QByteArray raw = sox.readAllStandardOutput();
    const auto* p = reinterpret_cast<const int16_t*>(raw.constData());
    return std::vector<int16_t>(p, p + raw.size() / 2);
}

// Adds the noise sample by sample from offset on, starting over at its end, so a minute of noise
// covers speech of any length. The noise must not be empty, as its size is the divisor. Sums are
// made as int and clamped: 30,000 + 5,000 becomes 32,767 instead of wrapping to a negative sample.
std::vector<int16_t> withNoise(const std::vector<int16_t>& speech, const std::vector<int16_t>& noise, size_t offset)
{
    std::vector<int16_t> out(speech.size());
    for (size_t i = 0; i < speech.size(); ++i)
        out[i] = int16_t(std::clamp(int(speech[i]) + noise[(offset + i) % noise.size()], -32768, 32767));
    return out;
}

// The words with only `before` samples (0.05 s) before them: the
// microphone opened just then.
std::vector<int16_t> earlyStart(const std::vector<int16_t>& pcm, std::ptrdiff_t before = 800)
{
    // The words begin at the first sample louder than 300. If that is sample 4,000, the copy
    // starts at 3,200; if it is sample 500, the min() holds the start at 0 instead of going before
    // the buffer. With 0 for before the copy starts on the word itself, for callers that make the
    // delay by waiting.
    const auto first = std::find_if(pcm.begin(), pcm.end(), [](int16_t s) { return std::abs(s) > 300; });
    const auto from = first - std::min<std::ptrdiff_t>(before, first - pcm.begin());
    return std::vector<int16_t>(from, pcm.end());
}

// Level of the loud samples alone, so that long pauses do not make speech look quieter than it is.
// Samples of 300 or less do not count, and 0 is returned when none is louder.
double rms(const std::vector<int16_t>& pcm)
{
    double sum = 0;
    size_t n = 0;
    for (int16_t s : pcm)
        if (std::abs(s) > 300) { // the speech, not its pauses
            sum += double(s) * s;
            ++n;
        }
    return n ? std::sqrt(sum / n) : 0;
}

// Compares whole words and expects lower case. "last quarter" matches through "last", while
// "quarter" alone does not match "quotes".
bool sharesAWordWithACommand(const QString& sentence)
{
    for (const QString& w : sentence.split(QLatin1Char(' ')))
        for (const QString& phrase : kPhrases)
            if (phrase.split(QLatin1Char(' ')).contains(w))
                return true;
    return false;
}

// Speech near a command: what the tests' lists have that shares a word with
// one, and what was heard as a command in the program.
QStringList nearMisses()
{
    // Listed by hand since the word test cannot find them all: "and nimble" sounds like the exit's
    // phrase but has no word in common with any command.
    QStringList out{QStringLiteral("end the meeting"), QStringLiteral("end of story"), QStringLiteral("and nimble"),
                    QStringLiteral("launch a new program"), QStringLiteral("last quarter")};
    // The contains() check keeps a sentence from being counted twice when it is in both lists or
    // among those above.
    for (const QStringList* list : {&everydaySentences(), &heldOutSentences()})
        for (const QString& s : *list)
            if (sharesAWordWithACommand(s.toLower()) && !out.contains(s))
                out << s;
    return out;
}

// Takes the sentences of the same two lists that the word test turns down, so a list sentence that
// nearMisses() picks by that test does not appear here as well.
QStringList ordinarySpeech()
{
    QStringList out;
    for (const QStringList* list : {&everydaySentences(), &heldOutSentences()})
        for (const QString& s : *list)
            if (!sharesAWordWithACommand(s.toLower()))
                out << s;
    return out;
}

QString percent(int n, int of)
{
    // percent(19, 20) gives "19/20 (95.0 %)". With nothing counted it gives "-", which avoids a
    // division by zero and does not pass for 0 %.
    return of ? QStringLiteral("%1/%2 (%3 %)").arg(n).arg(of).arg(100.0 * n / of, 0, 'f', 1) : QStringLiteral("-");
}

// One verdict: the phrase the grammar and free phones let through, and by
// how much general English explained the utterance better (NaN: not asked).
struct Verdict
{
    QString heard;
    // Positive when general English fits better than the phrase; compared with the bar in as().
    double rivalLead;
    QString rivalWords;
    // What the program would have reported at this bar, empty when the rival wins. A lead of 3.5
    // is rejected at bar 3 and kept at bar 4; an infinite bar keeps everything. NaN needs its own
    // test because every comparison with it is false, which would turn "not asked" into a
    // rejection.
    QString as(double bar) const { return rivalLead <= bar || std::isnan(rivalLead) ? heard : QString(); }
};

// Recognises each rendering once per condition and stores the verdict with the rival's lead; the
// tables and the sweep then only filter these stored verdicts. Recognition is the slow part, so a
// further bar costs next to nothing.
void recognition(const QString& source, bool sweep)
{
    nb::PocketSphinxRecognizer r;
    r.setRival(true);
    QString error;
    if (!r.setPhrases(kPhrases, nullptr, &error)) {
        std::printf("no engine: %s\n", qPrintable(error));
        return;
    }
    // As the program has it: the exit's phrase only when clear. The rival's
    // bar is applied here afterwards, so one run shows every bar.
    r.setStrictPhrases({QStringLiteral("end nimbrelle")});
    r.setRivalBar(std::numeric_limits<double>::infinity());
    // Has to live as long as voices is used: say() puts its wavs here while the loops below run,
    // and the directory goes when the function returns.
    QTemporaryDir scratch;
    const QList<Rendering> voices = renderingsOf(source, scratch.path());
    const std::vector<int16_t> noise30 = pinkNoise(-30), noise20 = pinkNoise(-20);
    if (voices.isEmpty() || noise30.empty()) {
        std::printf("== %s: not installed (or no sox)\n", qPrintable(source));
        return;
    }
    std::printf("== %s: %d renderings\n", qPrintable(source), int(voices.size()));
    // The values index conditionNames, the sums and the right[] counters, and the sweep prints
    // them as 0 to 3. A new condition goes before Conditions, which is the count, and needs its
    // name in the same place.
    enum { Clean, Early, Noise30, Noise20, Conditions };
    const char* const conditionNames[] = {"clean", "0.05 s", "-30 dB", "-20 dB"};
    double snrSum[Conditions] = {}, snrCount[Conditions] = {};
    size_t offset = 0;
    // The renderings of one text under each condition.
    const auto conditioned = [&](const std::vector<int16_t>& clean, int c) {
        // Moves on for each utterance, also for those without noise, so that successive ones meet
        // different stretches of it: 7,919 samples are about 0.5 s. withNoise() wraps the growing
        // offset round the end of the noise.
        offset += 7919;
        switch (c) {
        case Early: return earlyStart(clean);
        case Noise30:
        case Noise20: {
            const std::vector<int16_t>& n = c == Noise30 ? noise30 : noise20;
            // Ratio of the two levels in dB: speech at 4,000 over noise at 400 is 20 dB. The floor
            // of 1.0 keeps a level of 0, which rms() gives when nothing passes its threshold, out
            // of the division and the logarithm.
            snrSum[c] += 20 * std::log10(std::max(1.0, rms(clean)) / std::max(1.0, rms(n)));
            snrCount[c] += 1;
            return withNoise(clean, n, offset);
        }
        default: return clean;
        }
    };
    const auto judge = [&](const std::vector<int16_t>& pcm) {
        // Must come first: the margin and the words read in the next line belong to the utterance
        // the recogniser has just finished.
        const QString heard = hear(r, pcm);
        return Verdict{heard, r.lastRivalMargin(), r.lastRivalWords()};
    };

    // Every verdict first; the tables then judge them at a bar.
    enum Kind { Command, Near, Ordinary, TuningSet, HeldOutSet };
    // One utterance as judged, before any bar is applied.
    struct Outcome
    {
        // Also indexes rej[] and cnt[] in the sweep, which have room for exactly these five kinds.
        Kind kind;
        int condition;
        QString said, voice;
        Verdict verdict;
    };
    QList<Outcome> outcomes;
    // How many voices managed to say each phrase. This is the denominator of the table's rows, so
    // a voice that failed does not count as a miss.
    QHash<QString, int> commandRenderings;
    for (const QString& phrase : kPhrases)
        for (const Rendering& v : voices) {
            // Rendered once and used for all four conditions, so the columns of a row compare the
            // same speech.
            const std::vector<int16_t> clean = v.say(phrase);
            if (clean.empty())
                continue;
            ++commandRenderings[phrase];
            for (int c = 0; c < Conditions; ++c)
                outcomes.append({Command, c, phrase, v.name, judge(conditioned(clean, c))});
        }
    // Judges every sentence with every voice under the given conditions. Unlike the commands it
    // counts no renderings, as the tables count the outcomes themselves.
    const auto others = [&](Kind kind, const QStringList& sentences, std::initializer_list<int> conditions) {
        for (int c : conditions)
            for (const Rendering& v : voices)
                for (const QString& s : sentences) {
                    const std::vector<int16_t> clean = v.say(s);
                    if (!clean.empty())
                        outcomes.append({kind, c, s, v.name, judge(conditioned(clean, c))});
                }
    };
    others(Near, nearMisses(), {Clean, Noise30, Noise20});
    others(Ordinary, ordinarySpeech(), {Clean, Noise30, Noise20});
    // These two go through the whole lists again, without splitting them by shared words, to set
    // the tuning sentences against the held-out ones. They are kinds of their own and so stay out
    // of the share taken for the exit.
    others(TuningSet, everydaySentences(), {Clean});
    others(HeldOutSet, heldOutSentences(), {Clean});

    // Prints all figures as they would be at one bar. Misses are printed while the outcomes are
    // counted and thus stand above the row of their command.
    const auto table = [&](double bar) {
        std::printf("%-22s %10s %10s %10s %10s %6s\n", "command", "clean", "0.05 s", "-30 dB", "-20 dB", "wrong");
        int allRight[Conditions] = {}, all = 0;
        for (const QString& phrase : kPhrases) {
            int right[Conditions] = {}, wrong = 0;
            for (const Outcome& o : outcomes)
                if (o.kind == Command && o.said == phrase) {
                    const QString heard = o.verdict.as(bar);
                    right[o.condition] += heard == phrase;
                    // Counts only another command in place of the one said, which would do the
                    // wrong thing; hearing nothing is a miss but not wrong.
                    wrong += !heard.isEmpty() && heard != phrase;
                    if (heard != phrase)
                        std::printf("    missed (%s): %s (%s) -> \"%s\"%s\n", conditionNames[o.condition], qPrintable(phrase),
                                    qPrintable(o.voice), qPrintable(heard),
                                    o.verdict.heard == phrase ? qPrintable(QStringLiteral(" (rival %1 by %2)")
                                                                               .arg(o.verdict.rivalWords)
                                                                               .arg(o.verdict.rivalLead, 0, 'f', 1))
                                                              : "");
                }
            const int n = commandRenderings.value(phrase);
            // Counts each rendering once, not once per condition, because each column is divided
            // by it separately.
            all += n;
            for (int c = 0; c < Conditions; ++c)
                allRight[c] += right[c];
            std::printf("%-22s %10s %10s %10s %10s %6d\n", qPrintable(QLatin1Char('"') + phrase + QLatin1Char('"')),
                        qPrintable(QStringLiteral("%1/%2").arg(right[Clean]).arg(n)), qPrintable(QStringLiteral("%1/%2").arg(right[Early]).arg(n)),
                        qPrintable(QStringLiteral("%1/%2").arg(right[Noise30]).arg(n)),
                        qPrintable(QStringLiteral("%1/%2").arg(right[Noise20]).arg(n)), wrong);
        }
        std::printf("%-22s %10s %10s %10s %10s\n", "all commands", qPrintable(percent(allRight[Clean], all)),
                    qPrintable(percent(allRight[Early], all)), qPrintable(percent(allRight[Noise30], all)),
                    qPrintable(percent(allRight[Noise20], all)));
        // Summed over both kinds and all three conditions below, which makes the last line a share
        // of all that other speech.
        int asEnd = 0, other = 0;
        for (Kind kind : {Near, Ordinary}) {
            std::printf("%-22s", kind == Near ? "near misses rejected" : "ordinary rejected");
            for (int c : {Clean, Noise30, Noise20}) {
                int rejected = 0, n = 0;
                for (const Outcome& o : outcomes)
                    if (o.kind == kind && o.condition == c) {
                        const QString heard = o.verdict.as(bar);
                        ++n;
                        ++other;
                        rejected += heard.isEmpty();
                        asEnd += heard == QLatin1String("end nimbrelle");
                    }
                std::printf(" %s: %s", conditionNames[c], qPrintable(percent(rejected, n)));
            }
            std::printf("\n");
        }
        // Does not look at the condition, which is right only for TuningSet and HeldOutSet: those
        // are recorded under Clean alone.
        const auto cleanRejected = [&](Kind kind) {
            int rejected = 0, n = 0;
            for (const Outcome& o : outcomes)
                if (o.kind == kind) {
                    ++n;
                    rejected += o.verdict.as(bar).isEmpty();
                }
            return percent(rejected, n);
        };
        std::printf("%-22s tuning %s, held out %s (clean)\n", "rejected", qPrintable(cleanRejected(TuningSet)),
                    qPrintable(cleanRejected(HeldOutSet)));
        for (const Outcome& o : outcomes)
            if ((o.kind == Near || o.kind == Ordinary) && o.verdict.as(bar) == QLatin1String("end nimbrelle"))
                std::printf("    taken for the exit (%s): \"%s\" (%s)\n", conditionNames[o.condition], qPrintable(o.said), qPrintable(o.voice));
        std::printf("%-22s %s of other speech, noise included\n", "taken for the exit", qPrintable(percent(asEnd, other)));
    };
    const double inf = std::numeric_limits<double>::infinity();
    std::printf("-- without the rival\n");
    // An infinite bar lets every phrase through, so this table is the baseline that the next one
    // is read against.
    table(inf);
    std::printf("-- with the rival (bar %.1f)\n", nb::PocketSphinxRecognizer::defaultRivalBar());
    table(nb::PocketSphinxRecognizer::defaultRivalBar());
    std::printf("%-22s -30 dB: %.1f dB, -20 dB: %.1f dB\n", "mean SNR of the noisy", snrSum[Noise30] / std::max(1.0, snrCount[Noise30]),
                snrSum[Noise20] / std::max(1.0, snrCount[Noise20]));
    if (!sweep)
        return;
    // Each bar in one line: commands clean/0.05 s/-30/-20, the worst command
    // at -20 dB, near misses and ordinary speech rejected (all conditions),
    // tuning/held-out rejected clean, taken for the exit.
    std::printf("-- rival bar sweep: bar | commands c/e/30/20 | worst@-20 | near rej | ordinary rej | tuning/held-out | exit\n");
    // Goes from strictest to loosest. At 0 any positive lead of the rival rejects the phrase; the
    // last row, infinity, repeats the figures without the rival.
    for (double bar : {0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 8.0, 10.0, 15.0, inf}) {
        int right[Conditions] = {}, n = 0;
        QHash<QString, int> at20;
        for (const Outcome& o : outcomes)
            if (o.kind == Command) {
                // Counts the clean outcomes only. Each rendered command has one outcome per
                // condition, so the same n divides all four columns.
                n += o.condition == Clean;
                const bool ok = o.verdict.as(bar) == o.said;
                right[o.condition] += ok;
                if (o.condition == Noise20)
                    at20[o.said] += ok;
            }
        // Starts at a value no phrase can exceed and falls to the lowest count. value() gives 0
        // for a phrase without any entry, so a command that was not rendered shows as the worst.
        int worst = n;
        for (const QString& p : kPhrases)
            worst = std::min(worst, at20.value(p));
        int rej[5] = {}, cnt[5] = {}, exit = 0, others = 0;
        for (const Outcome& o : outcomes)
            if (o.kind != Command) {
                ++cnt[o.kind];
                const QString heard = o.verdict.as(bar);
                rej[o.kind] += heard.isEmpty();
                if (o.kind == Near || o.kind == Ordinary) {
                    ++others;
                    exit += heard == QLatin1String("end nimbrelle");
                }
            }
        // Renderings per command, assuming that each voice managed every phrase: 126 commands over
        // 6 phrases are 21. The max() guards only the division.
        const int per = n / std::max(1, int(kPhrases.size()));
        std::printf("%5.1f | %5.1f %5.1f %5.1f %5.1f | %d/%d | %5.1f | %5.1f | %5.1f %5.1f | %4.2f %%\n", bar, 100.0 * right[0] / std::max(1, n),
                    100.0 * right[1] / std::max(1, n), 100.0 * right[2] / std::max(1, n), 100.0 * right[3] / std::max(1, n), worst, per,
                    100.0 * rej[Near] / std::max(1, cnt[Near]), 100.0 * rej[Ordinary] / std::max(1, cnt[Ordinary]),
                    100.0 * rej[TuningSet] / std::max(1, cnt[TuningSet]), 100.0 * rej[HeldOutSet] / std::max(1, cnt[HeldOutSet]),
                    100.0 * exit / std::max(1, others));
    }
}

// Reads the kernel's own figure: "VmRSS:   51200 kB" loses its six-character label, the first word
// left is 51200, and the result is 50.0. Returns -1 when the file or the line is not there.
double rssMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

// The character with the six commands, on the audio server PULSE_SERVER names.
struct ListeningCharacter
{
    // Make it only after PULSE_SERVER has been set. The character is loaded first, because
    // character() looks it up by name.
    ListeningCharacter()
    {
        agent.Characters().Load(QStringLiteral("Genie"));
        for (int i = 0; i < kPhrases.size(); ++i)
            character().Commands().Add(QString::fromLatin1(kNames[i]), kPhrases[i], kPhrases[i]);
    }
    nb::DesktopCharacter& character()
    {
        return dynamic_cast<nb::DesktopCharacter&>(agent.Characters().Item(QStringLiteral("Genie")));
    }

    // Declared before agent on purpose: the agent's settings path comes from it, and members are
    // destroyed in reverse, so the directory outlasts the agent that uses it.
    QTemporaryDir tmp;
    nb::DesktopAgent agent{{QStringLiteral(NB_CHARACTERS_DIR)}, tmp.filePath(QStringLiteral("agent.conf"))};
};

// Plays the phrases into a private audio server and listens to them as the program does, then
// measures CPU and memory in the same process. The order matters: the memory before the first
// listen can be read only once, ahead of everything else.
void throughTheAudioServer()
{
    PulseServer pulse;
    QString error;
    // Silence plays all along: the microphone hears something from the
    // moment it opens, as a real one does.
    if (!pulse.start(&error) || !pulse.addMicrophone(&error) || !pulse.playSilence(&error)) {
        std::printf("no audio server: %s\n", qPrintable(error));
        return;
    }
    // Set before the character is made, so that its audio goes to the test server and not to the
    // one of the user's session.
    qputenv("PULSE_SERVER", pulse.serverAddress().toLocal8Bit());
    ListeningCharacter listener;
    QTemporaryDir& tmp = listener.tmp;
    nb::DesktopAgent& agent = listener.agent;
    nb::DesktopCharacter& c = listener.character();
    nb::ListeningController& ears = agent.listening();
    QString lastVoice;
    // Nanoseconds on the clock below when the last Command arrived; -1 while none has come for the
    // current phrase.
    qint64 commandAt = -1;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&agent, &nb::AgentControl::Command, [&](const nb::AgentUserInput& in) {
        lastVoice = in.Voice;
        commandAt = clock.nsecsElapsed();
    });
    bool decided = false;
    QObject::connect(&ears, &nb::ListeningController::utteranceDone, [&] { decided = true; });
    bool released = false;
    QObject::connect(&ears.worker(), &nb::RecognitionWorker::engineReleased, [&] { released = true; });
    runFor(1500); // the commands reach the worker
    // Hands freed heap pages back to the system, so that leftovers of loading the character do not
    // count in the figure before the first listen.
    malloc_trim(0);
    const double rssBefore = rssMB();

    // Each phrase played into the null sink while "the key is held": first
    // with its pause before the words, then with the words 0.05 s after the
    // key (the first sample has to come by then).
    QList<double> latencies, firstSamples;
    // -1 marks figures not taken yet; both are filled once, by the first phrase that yields them.
    double firstOfAll = -1, rssAfterFirst = -1;
    // Indexed by early: 0 for words after their usual pause, 1 for words 0.05 s after the key.
    int heardRight[2] = {}, tries[2] = {};
    QHash<QString, int> earlyRight;
    const QList<Voice> voices{{"en-us", 170}, {"en-us+m3", 140}, {"en-us+f2", 190}};
    // Three rounds of three voices and six phrases: the first two rounds make 36 tries with the
    // pause, the last one 18 early tries.
    for (int round = 0; round < 3; ++round)
        for (const Voice& v : voices)
            for (const QString& phrase : kPhrases) {
                const bool early = round == 2;
                const QString file = tmp.filePath(QStringLiteral("say.raw"));
                QFile f(file);
                (void)f.open(QIODevice::WriteOnly);
                // Early speech is cut right at its first loud sample; the 50 ms wait after the key
                // then makes the gap. Leaving some of the pause in would add to it.
                f.write(bytes(early ? earlyStart(speak(phrase, v), 0) : speak(phrase, v)));
                f.close();
                // Cleared before listening starts, or a phrase that was not heard would be judged
                // by the answer to the one before.
                lastVoice.clear();
                commandAt = -1;
                decided = false;
                ears.startListening(c, nb::ListeningController::WhileKeyHeld);
                if (!ears.isListening()) {
                    std::printf("cannot listen: %s\n", qPrintable(ears.tip().text()));
                    return;
                }
                if (early)
                    runFor(50);
                QProcess play;
                play.setProcessEnvironment(pulse.environment());
                play.start(QStringLiteral("pacat"), {QStringLiteral("-d"), QStringLiteral("nullsink"), QStringLiteral("--format=s16le"),
                                                      QStringLiteral("--rate=16000"), QStringLiteral("--channels=1"),
                                                      QStringLiteral("--latency-msec=20"), file});
                // Waits through the event loop instead of blocking on the process, so that the
                // listening code's events are handled while the phrase plays.
                runUntil([&] { return play.state() == QProcess::NotRunning; }, 10000);
                runFor(150); // the user lets go a moment after the last word
                // Asked before listening stops, and only when sound did arrive; otherwise there is
                // no first sample time to record.
                if (ears.isHearing()) {
                    firstSamples << ears.firstSampleMs();
                    if (firstOfAll < 0)
                        firstOfAll = ears.firstSampleMs();
                }
                // Taken directly before the stop, so the latency covers everything from letting go
                // to the Command signal.
                const qint64 releasedAt = clock.nsecsElapsed();
                ears.stopListening();
                runUntil([&] { return decided && (commandAt >= 0 || lastVoice.isEmpty()); }, 5000);
                // Leaves a moment for a Command that comes in just behind utteranceDone.
                runFor(20);
                // Filled by the very first utterance, when the engine has been used once.
                if (rssAfterFirst < 0)
                    rssAfterFirst = rssMB();
                ++tries[early];
                if (lastVoice == phrase) {
                    ++heardRight[early];
                    earlyRight[phrase] += early;
                    // Only the rounds with the normal pause count towards the latency; the early
                    // ones are there for the hearing rate and the first sample.
                    if (!early)
                        latencies << double(commandAt - releasedAt) / 1e6;
                }
            }
    std::sort(latencies.begin(), latencies.end());
    std::sort(firstSamples.begin(), firstSamples.end());
    // Expects a sorted list. Of 36 values, 0.95 picks index 34, the 35th smallest, and 0.5 picks
    // index 18; the qMin() keeps a quantile of 1 inside the list. An empty list gives -1.
    const auto at = [](const QList<double>& l, double q) { return l.isEmpty() ? -1.0 : l[qMin(int(l.size()) - 1, int(q * l.size()))]; };
    std::printf("%-22s %6d of %-3d\n", "heard through Pulse", heardRight[0], tries[0]);
    std::printf("%-22s %6d of %-3d (", "  words 0.05 s after", heardRight[1], tries[1]);
    // There is one early round, so the number of voices is also the number of early tries per
    // phrase.
    for (const QString& phrase : kPhrases)
        std::printf(" %s %d/%d", qPrintable(phrase), earlyRight.value(phrase), int(voices.size()));
    std::printf(" )\n");
    std::printf("%-22s first %.1f ms; median %.1f ms, p95 %.1f ms, most %.1f ms of %d\n", "key down -> 1st sample", firstOfAll,
                at(firstSamples, 0.5), at(firstSamples, 0.95), firstSamples.isEmpty() ? -1.0 : firstSamples.last(),
                int(firstSamples.size()));
    std::printf("%-22s median %.0f ms, p95 %.0f ms\n", "release -> Command", at(latencies, 0.5), at(latencies, 0.95));

    runFor(2500); // the tips close
    const double idle = percentOfCore(5000);
    // The engine has been used by now, so this phase shows the cost of listening and not that of
    // loading.
    ears.startListening(c, nb::ListeningController::WhileKeyHeld);
    const double listening = percentOfCore(5000);
    ears.stopListening();
    // Lets the work of ending the utterance finish, so that it is not charged to the idle phase
    // that follows.
    runFor(500);
    const double after = percentOfCore(5000);
    std::printf("%-22s listening %.1f %%, not listening %.1f %% (before), %.1f %% (after)\n", "CPU of one core", listening, idle, after);

    // Goes through invokeMethod so that the setter runs in the thread the worker lives in, not
    // beside its work from this one.
    QMetaObject::invokeMethod(&ears.worker(), [w = &ears.worker()] { w->setKeepEngineMs(1000); });
    // Gives up after 10 s; the line below then says "not let go", since the last figure would
    // still include the engine.
    runUntil([&] { return released; }, 10000);
    runFor(200);
    std::printf("%-22s before the first listen %.1f MB, after it %.1f MB, engine let go %.1f MB%s\n", "RSS of this process",
                rssBefore, rssAfterFirst, rssMB(), released ? "" : " (not let go)");
}

// Whether the test server's microphone source is suspended.
bool micSuspended(const PulseServer& pulse)
{
    // pactl's short list has one source per line with the name second and the state last,
    // separated by tabs, which simplified() turns into single spaces. If pactl fails or there is
    // no such source, the answer is false, as for a running one.
    QProcess p;
    p.setProcessEnvironment(pulse.environment());
    p.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sources")});
    if (!p.waitForFinished(5000))
        return false;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        // The size check skips the empty piece after the last line break.
        if (f.size() > 1 && f[1] == "mic")
            return f.last() == "SUSPENDED";
    }
    return false;
}

// Measures what waking a suspended microphone costs, in time and in lost first words. No silence
// is played here, unlike in throughTheAudioServer(): a stream running all along would keep the
// devices from going idle.
void throughASuspendingServer()
{
    PulseServer pulse(PulseServer::AsUsersHave);
    QString error;
    if (!pulse.start(&error) || !pulse.addMicrophone(&error)) {
        std::printf("no audio server: %s\n", qPrintable(error));
        return;
    }
    // Suspended after 1 s idle rather than the packaged 5 s.
    for (const QStringList& a : {QStringList{QStringLiteral("unload-module"), QStringLiteral("module-suspend-on-idle")},
                                 QStringList{QStringLiteral("load-module"), QStringLiteral("module-suspend-on-idle"), QStringLiteral("timeout=1")}}) {
        QProcess p;
        p.setProcessEnvironment(pulse.environment());
        p.start(QStringLiteral("pactl"), a);
        // Each command is waited for, so the module is gone before it is loaded again with the
        // shorter timeout.
        p.waitForFinished(5000);
    }
    qputenv("PULSE_SERVER", pulse.serverAddress().toLocal8Bit());
    ListeningCharacter listener;
    QTemporaryDir& tmp = listener.tmp;
    nb::DesktopAgent& agent = listener.agent;
    nb::DesktopCharacter& c = listener.character();
    nb::ListeningController& ears = agent.listening();
    QString lastVoice;
    QObject::connect(&agent, &nb::AgentControl::Command, [&](const nb::AgentUserInput& in) { lastVoice = in.Voice; });
    bool decided = false;
    QObject::connect(&ears, &nb::ListeningController::utteranceDone, [&] { decided = true; });
    runFor(1500);
    QList<double> firstSamples;
    double firstOfAll = -1;
    QStringList missed;
    // Six phrases in one voice per delay, 18 tries in all. The hearing rate is printed for each
    // delay, while the first sample times are pooled over all three.
    for (const int afterMs : {50, 200, 400}) {
        int right = 0, tries = 0;
        for (const QString& phrase : kPhrases) {
            const QString file = tmp.filePath(QStringLiteral("say.raw"));
            QFile f(file);
            (void)f.open(QIODevice::WriteOnly);
            // Cut at the first loud sample, so the gap after the key is made up of afterMs and
            // paplay's own start.
            f.write(bytes(earlyStart(speak(phrase, {"en-us", 170}), 0)));
            f.close();
            // Every try has to begin with a sleeping source, and the one before has just woken it.
            // Each check runs pactl. After 15 s the try goes on regardless.
            runUntil([&] { return micSuspended(pulse); }, 15000);
            lastVoice.clear();
            decided = false;
            ears.startListening(c, nb::ListeningController::WhileKeyHeld);
            if (!ears.isListening()) {
                std::printf("cannot listen: %s\n", qPrintable(ears.tip().text()));
                return;
            }
            runFor(afterMs);
            QProcess play;
            play.setProcessEnvironment(pulse.environment());
            play.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("nullsink"), QStringLiteral("--raw"),
                                                   QStringLiteral("--format=s16le"), QStringLiteral("--rate=16000"),
                                                   QStringLiteral("--channels=1"), file});
            runUntil([&] { return play.state() == QProcess::NotRunning; }, 10000);
            // Time for the end of the words to pass through the server before the key is let go.
            runFor(300);
            if (ears.isHearing()) {
                firstSamples << ears.firstSampleMs();
                if (firstOfAll < 0)
                    firstOfAll = ears.firstSampleMs();
            }
            ears.stopListening();
            runUntil([&] { return decided; }, 5000);
            runFor(50);
            ++tries;
            right += lastVoice == phrase;
            if (lastVoice != phrase)
                missed << QStringLiteral("%1 as \"%2\"").arg(phrase, lastVoice);
        }
        std::printf("%-22s %6d of %-3d (paplay %d ms after the key, suspended source)%s%s\n", "heard, session server", right, tries,
                    afterMs, missed.isEmpty() ? "" : ": ", qPrintable(missed.join(QStringLiteral(", "))));
        // The list belongs to one delay; without this, the next line would repeat these misses.
        missed.clear();
    }
    std::sort(firstSamples.begin(), firstSamples.end());
    const auto at = [](const QList<double>& l, double q) { return l.isEmpty() ? -1.0 : l[qMin(int(l.size()) - 1, int(q * l.size()))]; };
    std::printf("%-22s first %.1f ms; median %.1f ms, p95 %.1f ms of %d (the null sink's resume included)\n",
                "  key down -> 1st sample", firstOfAll, at(firstSamples, 0.5), at(firstSamples, 0.95), int(firstSamples.size()));
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QElapsedTimer t;
    t.start();
    const QStringList args = app.arguments();
    // Through the audio server first: the memory figures are of a process
    // that has not loaded the engine yet.
    if (args.contains(QStringLiteral("--suspending-server-only"))) {
        // Runs alone and ends the program, so the usual run does not include it.
        throughASuspendingServer();
        return 0;
    }
    // The two "only" options each switch off the other half; given together they leave nothing to
    // run.
    if (!args.contains(QStringLiteral("--recognition-only")))
        throughTheAudioServer();
    if (!args.contains(QStringLiteral("--audio-server-only"))) {
        // A --source without a name after it is ignored, and all five synthesisers are tried in
        // turn.
        const int at = int(args.indexOf(QStringLiteral("--source")));
        const QStringList sources = at >= 0 && at + 1 < args.size()
                                        ? QStringList{args[at + 1]}
                                        : QStringList{QStringLiteral("espeak-ng"), QStringLiteral("flite"), QStringLiteral("festival"),
                                                      QStringLiteral("mbrola"), QStringLiteral("pico")};
        for (const QString& source : sources)
            recognition(source, args.contains(QStringLiteral("--rival-sweep")));
    }
    std::printf("(%.1f s)\n", t.elapsed() / 1000.0);
    // Returned whatever the figures are: the goals are for the reader of the output to check, so a
    // script cannot tell from the exit code whether they were met.
    return 0;
}
