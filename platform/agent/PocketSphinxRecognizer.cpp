#include "platform/agent/PocketSphinxRecognizer.h"

#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace nb {

namespace {
static_assert(std::is_same_v<mfcc_t, float>, "the cepstral means are kept as float");
const char* const kSearch = "commands";
// How much worse per frame (in the engine's log units) the best phrase may
// explain its own stretch of sound than free phones do and still count, and
// how much of what free phones hear as speech the phrase may leave to its
// pauses. Measured with benchmarks/voice on synthetic voices and everyday
// sentences (tuned on everydaySentences, checked on heldOutSentences).
struct Bar
{
    double margin;          // the phrase's whole stretch
    double wordMargin;      // each word's own stretch
    double speechInPauses;  // of what free phones hear as speech
};
constexpr Bar kBar{47, 1e9, 0.5};
// Phrases whose command cannot be undone are heard only when clear: every
// word close to free phones over its own stretch, little speech left over.
// Tuned like kBar, on the exit's phrase against sentences near it ("end of
// the day", "and nimble"; 21 renderings each): taken for it 70 times in 210
// with kBar, 18 with this, which loses 1 of 21 renderings of the phrase.
constexpr Bar kStrictBar{35, 40, 0.35};
// How much better per frame general English may explain the utterance than
// the phrase does (from the first to the last frame either hears as words).
// Chosen on espeak-ng's near misses and commands, checked with
// benchmarks/voice --rival-sweep on festival and pico: from 4 up it cost no
// command rendering there, below it some went in noise or at an early start.
constexpr double kRivalBar = 5;

// Silence, noise and breath marks of both decoders, and empty links.
bool isFiller(const char* word)
{
    return !word || !*word || std::strchr("<[+(", word[0]) || std::strcmp(word, "SIL") == 0;
}

struct Segment
{
    bool filler;
    int first, last; // frames, inclusive
    double score;    // acoustic
};

QList<Segment> segments(ps_decoder_t* ps)
{
    QList<Segment> out;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        int sf = 0, ef = 0;
        int32 ascr = 0, lscr = 0, lback = 0;
        ps_seg_frames(seg, &sf, &ef);
        ps_seg_prob(seg, &ascr, &lscr, &lback);
        if (ef >= sf)
            out.append({isFiller(ps_seg_word(seg)), sf, ef, double(ascr)});
    }
    return out;
}

// Acoustic score of free phones over frames first..last, parts of phones
// counted in proportion.
double phonesOver(const QList<Segment>& phones, int first, int last)
{
    double score = 0;
    for (const Segment& p : phones) {
        const int overlap = std::min(p.last, last) - std::max(p.first, first) + 1;
        if (overlap > 0)
            score += p.score * overlap / (p.last - p.first + 1);
    }
    return score;
}

// Whether the phrase the grammar found is what was said: over the stretch
// from its first word to its last, the phrase must explain the sound nearly
// as well as free phones do (the pauses around it say nothing either way),
// and it must not put into pauses much of what free phones hear as speech
// (a sentence squeezed into a short phrase leaves its other words there);
// under a strict bar each word must also explain its own stretch well.
bool soundsLikeThePhrase(const QList<Segment>& phrase, const QList<Segment>& phones, const Bar& bar, double* marginOut)
{
    int first = -1, last = -1;
    for (const Segment& s : phrase)
        if (!s.filler) {
            first = first < 0 ? s.first : first;
            last = s.last;
        }
    if (first < 0)
        return false;
    double phraseScore = 0;
    for (const Segment& s : phrase)
        if (s.first >= first && s.last <= last)
            phraseScore += s.score;
    const double phonesScore = phonesOver(phones, first, last);
    int speech = 0, speechInPauses = 0;
    for (const Segment& p : phones) {
        if (p.filler)
            continue;
        for (int f = p.first; f <= p.last; ++f) {
            ++speech;
            const auto in = std::find_if(phrase.begin(), phrase.end(), [f](const Segment& s) { return f >= s.first && f <= s.last; });
            speechInPauses += in == phrase.end() || in->filler;
        }
    }
    const double margin = (phonesScore - phraseScore) / (last - first + 1);
    *marginOut = margin;
    for (const Segment& s : phrase)
        if (!s.filler && (phonesOver(phones, s.first, s.last) - s.score) / (s.last - s.first + 1) > bar.wordMargin)
            return false;
    return margin <= bar.margin && speechInPauses <= bar.speechInPauses * std::max(1, speech);
}
// How much better per frame the rival explains the sound than the phrase
// does, over the stretch from the phrase's first word to its last widened
// to wherever the rival hears words (its pauses count as speech there:
// the phrase then has to explain them too).
double rivalLead(const QList<Segment>& phrase, const EnglishRival& rival)
{
    int first = -1, last = -1;
    for (const Segment& s : phrase)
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
    const double phraseScore = phonesOver(phrase, first, last);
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
        if (ps) {
            if (m_inUtterance)
                ps_end_utt(ps);
            ps_free(ps);
        }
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
                                  "-beam", "1e-120", "-wbeam", "1e-80", "-pbeam", "1e-120", "-dither", "no",
                                  "-logfn", "/dev/null", nullptr);
    // Free phones without context: fast enough to run beside the grammar.
    m_loopConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmmPath.constData(), "-dict", dictPath.constData(),
                               "-allphone", phonesPath.constData(), "-allphone_ci", "yes", "-dither", "no",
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
    // The running cepstral mean each decoder starts from: every utterance
    // starts from it again instead of from what the one before left.
    for (ps_decoder_t* ps : {m_grammar, m_loop}) {
        cmn_t* cmn = ps_get_feat(ps)->cmn_struct;
        std::vector<float>& mean = ps == m_grammar ? m_grammarMean : m_loopMean;
        mean.assign(size_t(cmn->veclen), 0.f);
        cmn_live_get(cmn, mean.data());
    }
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
    if (m_inUtterance) {
        ps_end_utt(m_grammar);
        ps_end_utt(m_loop);
        m_inUtterance = false;
    }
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
    if (m_inUtterance) {
        ps_end_utt(m_grammar);
        ps_end_utt(m_loop);
    }
    // Each utterance is a stream of its own: the noise estimate and the
    // cepstral mean start where they started for the first.
    ps_start_stream(m_grammar);
    ps_start_stream(m_loop);
    cmn_live_set(ps_get_feat(m_grammar)->cmn_struct, m_grammarMean.data());
    cmn_live_set(ps_get_feat(m_loop)->cmn_struct, m_loopMean.data());
    m_dither = 1;
    m_margin = m_rivalMargin = std::numeric_limits<double>::quiet_NaN();
    m_inUtterance = ps_start_utt(m_grammar) >= 0 && ps_start_utt(m_loop) >= 0;
    if (m_rival)
        m_rival->begin();
}

void PocketSphinxRecognizer::feed(const int16_t* samples, int count)
{
    if (!m_inUtterance || count <= 0)
        return;
    // One least significant bit in a quarter of the samples, as the engine
    // dithers, from a generator started afresh for each utterance: digital
    // silence does not confuse the features, and the same sound is always
    // heard the same.
    std::vector<int16_t> dithered(samples, samples + count);
    for (int16_t& s : dithered) {
        m_dither = m_dither * 1664525u + 1013904223u;
        if ((m_dither >> 30) == 0 && s < 32767)
            ++s;
    }
    ps_process_raw(m_grammar, dithered.data(), dithered.size(), FALSE, FALSE);
    ps_process_raw(m_loop, dithered.data(), dithered.size(), FALSE, FALSE);
    if (m_rival && m_useRival)
        m_rival->feed(dithered.data(), int(dithered.size()));
}

QString PocketSphinxRecognizer::finish()
{
    if (!m_inUtterance)
        return {};
    ps_end_utt(m_grammar);
    ps_end_utt(m_loop);
    m_inUtterance = false;
    if (m_rival)
        m_rival->finish();
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_grammar, &score);
    const QString heard = hyp ? QString::fromUtf8(hyp).simplified() : QString();
    const QList<Segment> phrase = segments(m_grammar);
    if (heard.isEmpty() || !soundsLikeThePhrase(phrase, segments(m_loop), m_strict.contains(heard) ? kStrictBar : kBar, &m_margin))
        return {};
    if (m_rival && m_useRival) {
        m_rivalMargin = rivalLead(phrase, *m_rival);
        if (!(m_rivalMargin <= m_rivalBar))
            return {};
    }
    return heard;
}

} // namespace nb
