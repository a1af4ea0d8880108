#include "platform/agent/PocketSphinxRecognizer.h"

#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>

#include <algorithm>
#include <cstring>

namespace nb {

namespace {
const char* const kSearch = "commands";
// How much worse per frame (in the engine's log units) the best phrase may
// explain its own stretch of sound than free phones and free words do and
// still count, and how much of what free words hear as speech the phrase may
// leave to its pauses. Measured with benchmarks/voice on synthetic voices and
// everyday sentences (tuned on everydaySentences, checked on
// heldOutSentences).
constexpr double kMaxMarginToPhones = 46;
constexpr double kMaxMarginToWords = 7;
constexpr double kMaxSpeechInPauses = 0.4;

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

// scoreShift: the last pass of the words decoder gives its segments' scores
// in finer units (2^10 of the others).
QList<Segment> segments(ps_decoder_t* ps, int scoreShift = 0)
{
    QList<Segment> out;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        int sf = 0, ef = 0;
        int32 ascr = 0, lscr = 0, lback = 0;
        ps_seg_frames(seg, &sf, &ef);
        ps_seg_prob(seg, &ascr, &lscr, &lback);
        if (ef >= sf)
            out.append({isFiller(ps_seg_word(seg)), sf, ef, double(ascr) / (1 << scoreShift)});
    }
    return out;
}

// The score a rival decoder gives the frames first..last, its segments
// counted in proportion to how much of them lies there.
double scoreOver(const QList<Segment>& rival, int first, int last)
{
    double score = 0;
    for (const Segment& r : rival) {
        const int overlap = std::min(r.last, last) - std::max(r.first, first) + 1;
        if (overlap > 0)
            score += r.score * overlap / (r.last - r.first + 1);
    }
    return score;
}

// Whether the phrase the grammar found is what was said: over the stretch
// from its first word to its last, the phrase must explain the sound nearly
// as well as free phones and free words do (the pauses around it say nothing
// either way), and it must not put into pauses much of what free words hear
// as speech (a sentence squeezed into a short phrase leaves its other words
// there).
bool soundsLikeThePhrase(const QList<Segment>& phrase, const QList<Segment>& phones, const QList<Segment>& words)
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
    const int frames = last - first + 1;
    if ((scoreOver(phones, first, last) - phraseScore) / frames > kMaxMarginToPhones ||
        (scoreOver(words, first, last) - phraseScore) / frames > kMaxMarginToWords)
        return false;
    int speech = 0, speechInPauses = 0;
    for (const Segment& w : words) {
        if (w.filler)
            continue;
        for (int f = w.first; f <= w.last; ++f) {
            ++speech;
            const auto in = std::find_if(phrase.begin(), phrase.end(), [f](const Segment& s) { return f >= s.first && f <= s.last; });
            speechInPauses += in == phrase.end() || in->filler;
        }
    }
    return speechInPauses <= kMaxSpeechInPauses * std::max(1, speech);
}
} // namespace

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelFolder)
    : m_folder(std::move(modelFolder))
{
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    for (ps_decoder_t* ps : {m_grammar, m_loop, m_words})
        if (ps) {
            if (m_inUtterance)
                ps_end_utt(ps);
            ps_free(ps);
        }
    for (cmd_ln_t* c : {m_grammarConfig, m_loopConfig, m_wordsConfig})
        if (c)
            cmd_ln_free_r(c);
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

bool PocketSphinxRecognizer::start(QString* error)
{
    if (m_grammar)
        return true;
    const QDir dir(m_folder);
    const QString hmm = dir.filePath(QStringLiteral("en-us"));
    const QString dict = dir.filePath(QStringLiteral("cmudict-en-us.dict"));
    const QString phones = dir.filePath(QStringLiteral("en-us-phone.lm.bin"));
    const QString words = dir.filePath(QStringLiteral("en-us.lm.bin"));
    if (!QFileInfo(hmm).isDir() || !QFileInfo::exists(dict) || !QFileInfo::exists(phones) || !QFileInfo::exists(words)) {
        *error = QStringLiteral("The speech model is not installed (%1).").arg(m_folder);
        return false;
    }
    const QByteArray hmmPath = QFile::encodeName(hmm), dictPath = QFile::encodeName(dict),
                     phonesPath = QFile::encodeName(phones), wordsPath = QFile::encodeName(words);
    // The grammar is a handful of phrases, so wide beams cost little and
    // keep quick or unusual voices from falling off the search. Dither
    // (with a fixed seed: the same sound is always heard the same) keeps
    // digital silence from confusing the features.
    m_grammarConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmmPath.constData(), "-dict", dictPath.constData(),
                                  "-beam", "1e-120", "-wbeam", "1e-80", "-pbeam", "1e-120", "-dither", "yes", "-seed", "1",
                                  "-logfn", "/dev/null", nullptr);
    // Free phones without context: fast enough to run beside the grammar.
    m_loopConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmmPath.constData(), "-dict", dictPath.constData(),
                               "-allphone", phonesPath.constData(), "-allphone_ci", "yes", "-dither", "yes", "-seed", "1",
                               "-logfn", "/dev/null", nullptr);
    // Free words with both of the engine's passes at the utterance's end
    // (short work: the first pass runs as the audio comes); without them the
    // words rival rejected no more than free phones alone.
    m_wordsConfig = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmmPath.constData(), "-dict", dictPath.constData(),
                                "-lm", wordsPath.constData(), "-dither", "yes", "-seed", "1", "-logfn", "/dev/null", nullptr);
    if (m_grammarConfig && m_loopConfig && m_wordsConfig) {
        m_grammar = ps_init(m_grammarConfig);
        m_loop = ps_init(m_loopConfig);
        m_words = ps_init(m_wordsConfig);
    }
    if (!m_grammar || !m_loop || !m_words) {
        *error = QStringLiteral("The speech model cannot be loaded (%1).").arg(m_folder);
        return false;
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
    // The free words learn it too (into their language model), or a
    // phrase with it would always sound worse than some other word.
    const QByteArray own = ownPronunciations().value(word).toLatin1();
    return !own.isEmpty() && ps_add_word(m_grammar, w.constData(), own.constData(), FALSE) >= 0 &&
           ps_add_word(m_words, w.constData(), own.constData(), TRUE) >= 0;
}

bool PocketSphinxRecognizer::setPhrases(const QStringList& phrases, QStringList* skipped, QString* error)
{
    if (!start(error))
        return false;
    if (m_inUtterance) {
        endUtterance();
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
    return true;
}

void PocketSphinxRecognizer::begin()
{
    if (!m_searchReady)
        return;
    if (m_inUtterance)
        endUtterance();
    m_inUtterance = ps_start_utt(m_grammar) >= 0 && ps_start_utt(m_loop) >= 0 && ps_start_utt(m_words) >= 0;
}

void PocketSphinxRecognizer::feed(const int16_t* samples, int count)
{
    if (!m_inUtterance || count <= 0)
        return;
    ps_process_raw(m_grammar, samples, size_t(count), FALSE, FALSE);
    ps_process_raw(m_loop, samples, size_t(count), FALSE, FALSE);
    ps_process_raw(m_words, samples, size_t(count), FALSE, FALSE);
}

void PocketSphinxRecognizer::endUtterance()
{
    for (ps_decoder_t* ps : {m_grammar, m_loop, m_words})
        ps_end_utt(ps);
}

QString PocketSphinxRecognizer::finish()
{
    if (!m_inUtterance)
        return {};
    endUtterance();
    m_inUtterance = false;
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_grammar, &score);
    const QString heard = hyp ? QString::fromUtf8(hyp).simplified() : QString();
    if (heard.isEmpty() || !soundsLikeThePhrase(segments(m_grammar), segments(m_loop), segments(m_words, 10)))
        return {};
    return heard;
}

} // namespace nb
