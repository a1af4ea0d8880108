#include "platform/agent/PocketSphinxRecognizer.h"

#include <QDir>
#include <QFileInfo>

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>

namespace nb {

namespace {
const char* const kSearch = "commands";
// How much worse per frame (in the engine's log units) the best phrase may
// explain the sound than free phones do and still count. Measured with
// benchmarks/voice on synthetic voices and everyday sentences: 30 keeps
// nearly every command and turns down most other speech.
constexpr double kMaxMargin = 30;

// The acoustic score of the best path.
double acousticScore(ps_decoder_t* ps)
{
    double sum = 0;
    for (ps_seg_t* seg = ps_seg_iter(ps); seg; seg = ps_seg_next(seg)) {
        int32 ascr = 0, lscr = 0, lback = 0;
        ps_seg_prob(seg, &ascr, &lscr, &lback);
        sum += ascr;
    }
    return sum;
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
    const int frames = qMax(1, ps_get_n_frames(m_grammar));
    const double margin = (acousticScore(m_loop) - acousticScore(m_grammar)) / frames;
    if (heard.isEmpty() || margin > kMaxMargin)
        return {};
    return heard;
}

} // namespace nb
