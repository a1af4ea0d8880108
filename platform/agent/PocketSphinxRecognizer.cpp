#include "platform/agent/PocketSphinxRecognizer.h"

#include "platform/agent/DecodedSegments.h"

#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/fe.h>
#include <sphinxbase/feat.h>

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace nb {

namespace {
static_assert(std::is_same_v<mfcc_t, float>, "the cepstral means are kept as float");
const char* const kSearch = "commands";
// How much worse per frame (in the engine's log units) the best phrase may
// explain its own stretch of sound than free phones do and still count, and
// how much of what free phones hear as speech (loud frames only, see
// kAboveFloorDb) the phrase may leave to its pauses. Measured with
// benchmarks/voice on synthetic voices and everyday sentences, clean and in
// pink noise (tuned on everydaySentences, checked on heldOutSentences and
// other synthesisers). They assume the features of the second pass
// (kPriorFrames) and the loud frames of kAboveFloorDb.
struct Bar
{
    double margin;          // the phrase's whole stretch
    double wordMargin;      // each word's own stretch
    double speechInPauses;  // of the loud frames free phones hear as speech
};
// A tighter speechInPauses turns down quick renderings of "check mail"; a
// word bar near the strict one costs "check mail" and "launch mail
// program" half of theirs, so only words far off count against a phrase.
constexpr Bar kBar{48, 100, 0.35};
// Phrases whose command cannot be undone are heard only when clear: every
// word close to free phones over its own stretch, hardly any loud speech
// left over. In noise free phones explain the sound worse too, so both
// margins widen by kNoiseAllowance per dB the utterance's speech stands
// less than kCleanSnrDb above its floor. Tuned on the exit's phrase
// against everyday speech (espeak-ng, 21 renderings): the phrase kept in 20
// clean and 17 at -20 dB, other speech taken for it about once in 100
// renderings (with no widening, 6 at -20 dB and 0.6 in 100).
constexpr Bar kStrictBar{30, 48, 0.1};
constexpr double kCleanSnrDb = 40, kNoiseAllowance = 0.5;
// How far above the utterance's own noise floor a frame must be to be
// heard as speech left in the pauses: free phones take steady noise for
// speech, so noise in the pauses would otherwise count against the phrase.
constexpr double kAboveFloorDb = 10;
// How many frames' worth the model's starting cepstral mean weighs against
// the utterance's own when the second pass normalises the features (with
// none, commands were confused with each other; with 1000, other speech
// was taken for commands more often).
constexpr double kPriorFrames = 300;
// How much better per frame general English may explain the utterance than
// the phrase does (from the first to the last frame either hears as words).
// Chosen on espeak-ng's near misses and commands, checked with
// benchmarks/voice --rival-sweep on flite, festival, MBROLA and pico: at 5 it
// costs at most one command rendering in noise there and no clean one;
// below 3 renderings went in noise and at an early start.
constexpr double kRivalBar = 5;

struct Loudness
{
    std::vector<bool> loud; // per frame of the features: well above the floor
    double snrDb = 0;       // the loud tenth of the frames over the quiet tenth
};

// The energy of each frame of the features (10 ms steps, 25.6 ms windows)
// against the utterance's quietest tenth: its own noise floor.
Loudness loudness(const std::vector<int16_t>& samples)
{
    constexpr size_t kStep = 160, kWindow = 410;
    std::vector<double> energy;
    for (size_t at = 0; at + kWindow <= samples.size(); at += kStep) {
        double sum = 1;
        for (size_t i = at; i < at + kWindow; ++i)
            sum += double(samples[i]) * samples[i];
        energy.push_back(10 * std::log10(sum / kWindow));
    }
    Loudness out;
    if (energy.empty())
        return out;
    std::vector<double> sorted = energy;
    std::sort(sorted.begin(), sorted.end());
    const double floor = sorted[sorted.size() / 10];
    out.snrDb = sorted[sorted.size() * 9 / 10] - floor;
    out.loud.resize(energy.size());
    for (size_t f = 0; f < energy.size(); ++f)
        out.loud[f] = energy[f] >= floor + kAboveFloorDb;
    return out;
}

// Whether the phrase the grammar found is what was said: over the stretch
// from its first word to its last, the phrase must explain the sound nearly
// as well as free phones do (the pauses around it say nothing either way),
// and it must not put into pauses much of what free phones hear as speech
// (a sentence squeezed into a short phrase leaves its other words there);
// under a strict bar each word must also explain its own stretch well.
bool soundsLikeThePhrase(const QList<DecodedSegment>& phrase, const QList<DecodedSegment>& phones, const std::vector<bool>& loud, const Bar& bar,
                         double* marginOut)
{
    int first = -1, last = -1;
    for (const DecodedSegment& s : phrase)
        if (!s.filler) {
            first = first < 0 ? s.first : first;
            last = s.last;
        }
    if (first < 0)
        return false;
    double phraseScore = 0;
    for (const DecodedSegment& s : phrase)
        if (s.first >= first && s.last <= last)
            phraseScore += s.score;
    const double phonesScore = scoreOver(phones, first, last);
    int speech = 0, speechInPauses = 0;
    for (const DecodedSegment& p : phones) {
        if (p.filler)
            continue;
        for (int f = p.first; f <= p.last; ++f) {
            if (f >= int(loud.size()) || !loud[size_t(f)])
                continue;
            ++speech;
            const auto in = std::find_if(phrase.begin(), phrase.end(), [f](const DecodedSegment& s) { return f >= s.first && f <= s.last; });
            speechInPauses += in == phrase.end() || in->filler;
        }
    }
    const double margin = (phonesScore - phraseScore) / (last - first + 1);
    *marginOut = margin;
    for (const DecodedSegment& s : phrase)
        if (!s.filler && (scoreOver(phones, s.first, s.last) - s.score) / (s.last - s.first + 1) > bar.wordMargin)
            return false;
    return margin <= bar.margin && speechInPauses <= bar.speechInPauses * std::max(1, speech);
}
// How much better per frame the rival explains the sound than the phrase
// does, over the stretch from the phrase's first word to its last widened
// to wherever the rival hears words (its pauses count as speech there:
// the phrase then has to explain them too).
double rivalLead(const QList<DecodedSegment>& phrase, const EnglishRival& rival)
{
    int first = -1, last = -1;
    for (const DecodedSegment& s : phrase)
        if (!s.filler) {
            first = first < 0 ? s.first : std::min(first, s.first);
            last = std::max(last, s.last);
        }
    if (first < 0)
        return std::numeric_limits<double>::infinity();
    const auto [rf, rl] = rival.wordStretch();
    if (rf >= 0) {
        first = std::min(first, rf);
        last = std::max(last, rl);
    }
    const double phraseScore = scoreOver(phrase, first, last);
    return (rival.scoreOver(first, last) - phraseScore) / (last - first + 1);
}
} // namespace

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelFolder)
    : m_folder(std::move(modelFolder)), m_rivalBar(kRivalBar)
{
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    for (ps_decoder_t* ps : {m_grammar, m_loop})
        if (ps)
            ps_free(ps);
    for (cmd_ln_t* c : {m_grammarConfig, m_loopConfig})
        if (c)
            cmd_ln_free_r(c);
}

double PocketSphinxRecognizer::defaultRivalBar()
{
    return kRivalBar;
}

QString PocketSphinxRecognizer::defaultModelFolder()
{
#ifdef NB_POCKETSPHINX_MODELDIR
    return QStringLiteral(NB_POCKETSPHINX_MODELDIR "/en-us");
#else
    return QStringLiteral("/usr/share/pocketsphinx/model/en-us");
#endif
}

QHash<QString, QString> PocketSphinxRecognizer::ownPronunciations()
{
    // CMU phones (the model's dictionary's own notation).
    return {
        {QStringLiteral("nimbrelle"), QStringLiteral("N IH M B R EH L")},
        {QStringLiteral("nimby"), QStringLiteral("N IH M B IY")},
    };
}

bool PocketSphinxRecognizer::canListen(QString* error) const
{
    const QDir dir(m_folder);
    if (!QFileInfo(dir.filePath(QStringLiteral("en-us"))).isDir() ||
        !QFileInfo::exists(dir.filePath(QStringLiteral("cmudict-en-us.dict"))) ||
        !QFileInfo::exists(dir.filePath(QStringLiteral("en-us-phone.lm.bin")))) {
        *error = QStringLiteral("The speech model is not installed (%1).").arg(m_folder);
        return false;
    }
    return true;
}

bool PocketSphinxRecognizer::start(QString* error)
{
    if (m_grammar)
        return true;
    if (!canListen(error))
        return false;
    const QDir dir(m_folder);
    const QString hmm = dir.filePath(QStringLiteral("en-us"));
    const QString dict = dir.filePath(QStringLiteral("cmudict-en-us.dict"));
    const QString phones = dir.filePath(QStringLiteral("en-us-phone.lm.bin"));
    const QByteArray hmmPath = QFile::encodeName(hmm), dictPath = QFile::encodeName(dict),
                     phonesPath = QFile::encodeName(phones);
    // The grammar is a handful of phrases, so wide beams cost little and
    // keep quick or unusual voices from falling off the search. The engine's
    // own dither draws from one generator that both decoders and every
    // utterance share, so feed() dithers instead.
    m_grammarConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmmPath.constData(), "-dict", dictPath.constData(),
                                  "-beam", "1e-120", "-wbeam", "1e-80", "-pbeam", "1e-120", "-dither", "no", "-remove_silence", "no",
                                  "-logfn", "/dev/null", nullptr);
    // Free phones without context: fast enough to run beside the grammar.
    m_loopConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmmPath.constData(), "-dict", dictPath.constData(),
                               "-allphone", phonesPath.constData(), "-allphone_ci", "yes", "-dither", "no", "-remove_silence", "no",
                               "-logfn", "/dev/null", nullptr);
    if (m_grammarConfig && m_loopConfig) {
        m_grammar = ps_init(m_grammarConfig);
        m_loop = ps_init(m_loopConfig);
    }
    if (m_grammar && m_loop && m_useRival && EnglishRival::canListen(m_folder)) {
        m_rival = std::make_unique<EnglishRival>(m_folder);
        QString ignored;
        if (!m_rival->start(ownPronunciations(), &ignored))
            m_rival.reset(); // the phrase list and free phones still judge
    }
    if (!m_grammar || !m_loop) {
        *error = QStringLiteral("The speech model cannot be loaded (%1).").arg(m_folder);
        return false;
    }
    // The model's starting cepstral mean (the same for both decoders).
    const cmn_t* cmn = ps_get_feat(m_loop)->cmn_struct;
    m_modelMean.assign(size_t(cmn->veclen), 0.f);
    cmn_live_get(ps_get_feat(m_loop)->cmn_struct, m_modelMean.data());
    return true;
}

bool PocketSphinxRecognizer::knows(const QString& word)
{
    const QByteArray w = word.toUtf8();
    if (char* phones = ps_lookup_word(m_grammar, w.constData())) {
        ckd_free(phones);
        return true;
    }
    const QString own = ownPronunciations().value(word);
    return !own.isEmpty() && ps_add_word(m_grammar, w.constData(), own.toLatin1().constData(), FALSE) >= 0;
}

bool PocketSphinxRecognizer::setPhrases(const QStringList& phrases, QStringList* skipped, QString* error)
{
    if (!start(error))
        return false;
    m_inUtterance = false;
    QStringList sayable;
    for (const QString& phrase : phrases) {
        const QStringList words = phrase.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        bool ok = !words.isEmpty();
        for (const QString& w : words)
            ok = ok && knows(w);
        if (ok)
            sayable << words.join(QLatin1Char(' '));
        else if (skipped)
            *skipped << phrase;
    }
    m_searchReady = false;
    if (sayable.isEmpty())
        return true; // nothing to listen for: every utterance is none
    const QByteArray grammar = "#JSGF V1.0;\ngrammar commands;\npublic <command> = " +
                               sayable.join(QStringLiteral(" | ")).toUtf8() + ";\n";
    // A search replaced under its own name is not rebuilt cleanly: each list
    // gets a new name and the old search goes.
    const QByteArray old = m_searchName;
    m_searchName = kSearch + QByteArray::number(++m_searches);
    if (ps_set_jsgf_string(m_grammar, m_searchName.constData(), grammar.constData()) < 0 ||
        ps_set_search(m_grammar, m_searchName.constData()) < 0) {
        *error = QStringLiteral("The speech engine does not take the phrase list.");
        return false;
    }
    if (!old.isEmpty())
        ps_unset_search(m_grammar, old.constData());
    m_searchReady = true;
    // Some of the engine's state is only settled by a first utterance: one
    // of silence goes first, so the user's first is judged like any other.
    begin();
    const std::vector<int16_t> silence(8000, 0);
    feed(silence.data(), int(silence.size()));
    finish();
    return true;
}

void PocketSphinxRecognizer::setStrictPhrases(const QStringList& phrases)
{
    m_strict = phrases;
}

void PocketSphinxRecognizer::begin()
{
    if (!m_searchReady)
        return;
    // Each utterance is a stream of its own. While it lasts only its
    // features are summed (the loop decoder's front end, idle until
    // finish()), which costs little while the key is held.
    fe_t* fe = ps_get_fe(m_loop);
    fe_start_stream(fe);
    m_inUtterance = fe_start_utt(fe) >= 0;
    m_dither = 1;
    m_margin = m_rivalMargin = std::numeric_limits<double>::quiet_NaN();
    m_samples.clear();
    m_tooLong = false;
    m_cepSum.assign(m_modelMean.size(), 0.0);
    m_cepFrames = 0;
}

void PocketSphinxRecognizer::sumFeatures(const float* frame)
{
    // As the engine's running mean does: frames without energy are left out.
    if (frame[0] < 0)
        return;
    for (size_t i = 0; i < m_cepSum.size(); ++i)
        m_cepSum[i] += frame[i];
    ++m_cepFrames;
}

void PocketSphinxRecognizer::feed(const int16_t* samples, int count)
{
    if (!m_inUtterance || count <= 0 || m_tooLong)
        return;
    if (m_samples.size() + size_t(count) > kMaxSamples) {
        // Nobody holds the key this long for a command.
        m_tooLong = true;
        m_samples = {};
        return;
    }
    // One least significant bit in a quarter of the samples, as the engine
    // dithers, from a generator started afresh for each utterance: digital
    // silence does not confuse the features, and the same sound is always
    // heard the same.
    const size_t from = m_samples.size();
    m_samples.insert(m_samples.end(), samples, samples + count);
    for (size_t i = from; i < m_samples.size(); ++i) {
        m_dither = m_dither * 1664525u + 1013904223u;
        if ((m_dither >> 30) == 0 && m_samples[i] < 32767)
            ++m_samples[i];
    }
    fe_t* fe = ps_get_fe(m_loop);
    const size_t width = m_modelMean.size();
    constexpr int kFrames = 32;
    std::vector<float> cep(width * kFrames);
    std::vector<float*> rows(kFrames);
    for (int f = 0; f < kFrames; ++f)
        rows[size_t(f)] = cep.data() + size_t(f) * width;
    const int16* in = m_samples.data() + from;
    size_t left = m_samples.size() - from;
    while (left > 0) {
        int32 frames = kFrames;
        if (fe_process_frames(fe, &in, &left, rows.data(), &frames, nullptr) < 0)
            break;
        for (int f = 0; f < frames; ++f)
            sumFeatures(rows[size_t(f)]);
        if (frames == 0 && left > 0)
            break; // cannot happen: a frame's worth of samples always makes one
    }
}

QString PocketSphinxRecognizer::finish()
{
    if (!m_inUtterance)
        return {};
    m_inUtterance = false;
    std::vector<float> last(m_modelMean.size());
    int32 lastFrames = 0;
    fe_end_utt(ps_get_fe(m_loop), last.data(), &lastFrames);
    if (lastFrames > 0)
        sumFeatures(last.data());
    if (m_tooLong || m_samples.empty())
        return {};
    // The model's features were normalised by each training utterance's own
    // mean; a fixed starting mean suits some voices and rooms and not
    // others, and one carried over from earlier speech makes the verdict
    // depend on it. So the second pass starts from the mean of this
    // utterance's features, steadied by the model's own.
    std::vector<float> mean(m_modelMean.size());
    for (size_t i = 0; i < mean.size(); ++i)
        mean[i] = float((kPriorFrames * m_modelMean[i] + m_cepSum[i]) / (kPriorFrames + double(m_cepFrames)));
    for (ps_decoder_t* ps : {m_grammar, m_loop}) {
        ps_start_stream(ps);
        cmn_live_set(ps_get_feat(ps)->cmn_struct, mean.data());
        if (ps_start_utt(ps) < 0)
            return {};
        ps_process_raw(ps, m_samples.data(), m_samples.size(), FALSE, FALSE);
        ps_end_utt(ps);
    }
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_grammar, &score);
    const QString heard = hyp ? QString::fromUtf8(hyp).simplified() : QString();
    if (heard.isEmpty())
        return {};
    const Loudness sound = loudness(m_samples);
    Bar bar = kBar;
    if (m_strict.contains(heard)) {
        bar = kStrictBar;
        const double allowance = kNoiseAllowance * std::max(0.0, kCleanSnrDb - sound.snrDb);
        bar.margin += allowance;
        bar.wordMargin += allowance;
    }
    const QList<DecodedSegment> phrase = decodedSegments(m_grammar);
    if (!soundsLikeThePhrase(phrase, decodedSegments(m_loop), sound.loud, bar, &m_margin))
        return {};
    if (m_rival && m_useRival) {
        // Only for a phrase that passed: most other speech is turned down
        // before, and costs nothing more.
        m_rival->hear(m_samples, mean);
        m_rivalMargin = rivalLead(phrase, *m_rival);
        if (!(m_rivalMargin <= m_rivalBar))
            return {};
    }
    return heard;
}

} // namespace nb
