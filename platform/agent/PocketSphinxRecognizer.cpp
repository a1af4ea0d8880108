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
// explain its own stretch of sound than free phones do and still count, and
// how much of what free phones hear as speech the phrase may leave to its
// pauses. Measured with benchmarks/voice on synthetic voices and everyday
// sentences (tuned on everydaySentences, checked on heldOutSentences).
constexpr double kMaxMargin = 45;
constexpr double kMaxSpeechInPauses = 0.5;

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

// Whether the phrase the grammar found is what was said: over the stretch
// from its first word to its last, the phrase must explain the sound nearly
// as well as free phones do (the pauses around it say nothing either way),
// and it must not put into pauses much of what free phones hear as speech
// (a sentence squeezed into a short phrase leaves its other words there).
bool soundsLikeThePhrase(const QList<Segment>& phrase, const QList<Segment>& phones)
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
    double phonesScore = 0;
    int speech = 0, speechInPauses = 0;
    for (const Segment& p : phones) {
        const int overlap = std::min(p.last, last) - std::max(p.first, first) + 1;
        if (overlap > 0)
            phonesScore += p.score * overlap / (p.last - p.first + 1);
        if (p.filler)
            continue;
        for (int f = p.first; f <= p.last; ++f) {
            ++speech;
            const auto in = std::find_if(phrase.begin(), phrase.end(), [f](const Segment& s) { return f >= s.first && f <= s.last; });
            speechInPauses += in == phrase.end() || in->filler;
        }
    }
    const double margin = (phonesScore - phraseScore) / (last - first + 1);
    return margin <= kMaxMargin && speechInPauses <= kMaxSpeechInPauses * std::max(1, speech);
}
} // namespace

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelFolder)
    : m_folder(std::move(modelFolder))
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
    if (!QFileInfo(hmm).isDir() || !QFileInfo::exists(dict) || !QFileInfo::exists(phones)) {
        *error = QStringLiteral("The speech model is not installed (%1).").arg(m_folder);
        return false;
    }
    const QByteArray hmmPath = QFile::encodeName(hmm), dictPath = QFile::encodeName(dict),
                     phonesPath = QFile::encodeName(phones);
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
    if (m_grammarConfig && m_loopConfig) {
        m_grammar = ps_init(m_grammarConfig);
        m_loop = ps_init(m_loopConfig);
    }
    if (!m_grammar || !m_loop) {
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
    return true;
}

void PocketSphinxRecognizer::begin()
{
    if (!m_searchReady)
        return;
    if (m_inUtterance) {
        ps_end_utt(m_grammar);
        ps_end_utt(m_loop);
    }
    m_inUtterance = ps_start_utt(m_grammar) >= 0 && ps_start_utt(m_loop) >= 0;
}

void PocketSphinxRecognizer::feed(const int16_t* samples, int count)
{
    if (!m_inUtterance || count <= 0)
        return;
    ps_process_raw(m_grammar, samples, size_t(count), FALSE, FALSE);
    ps_process_raw(m_loop, samples, size_t(count), FALSE, FALSE);
}

QString PocketSphinxRecognizer::finish()
{
    if (!m_inUtterance)
        return {};
    ps_end_utt(m_grammar);
    ps_end_utt(m_loop);
    m_inUtterance = false;
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_grammar, &score);
    const QString heard = hyp ? QString::fromUtf8(hyp).simplified() : QString();
    if (heard.isEmpty() || !soundsLikeThePhrase(segments(m_grammar), segments(m_loop)))
        return {};
    return heard;
}

} // namespace nb
