#include "platform/agent/EnglishRival.h"

#include "platform/agent/DecodedSegments.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/feat.h>

#include <algorithm>

namespace nb {

EnglishRival::EnglishRival(QString modelFolder) : m_folder(std::move(modelFolder)) {}

EnglishRival::~EnglishRival()
{
    if (m_ps)
        ps_free(m_ps);
    if (m_config)
        cmd_ln_free_r(m_config);
}

bool EnglishRival::canListen(const QString& modelFolder)
{
    return QFileInfo::exists(QDir(modelFolder).filePath(QStringLiteral("en-us.lm.bin")));
}

bool EnglishRival::start(const QHash<QString, QString>& ownWords, QString* error)
{
    if (m_ps)
        return true;
    const QDir dir(m_folder);
    const QByteArray hmm = QFile::encodeName(dir.filePath(QStringLiteral("en-us"))),
                     dict = QFile::encodeName(dir.filePath(QStringLiteral("cmudict-en-us.dict"))),
                     lm = QFile::encodeName(dir.filePath(QStringLiteral("en-us.lm.bin")));
    // It writes to the engine's log as the grammar's decoder set it.
    // Only the first pass: the later ones would make the user wait at the
    // end of each utterance for a finer guess at words nobody reads.
    // The n-grams weigh less than the engine's default: the rival is there
    // for how well words explain the sound, so its path should follow the
    // sound. (Weights 1 to 6.5 measured on the exit's and other commands'
    // near misses: 3 kept every command and turned down the most.) It
    // decodes once the key is let go, so the search is held to a few
    // thousand states a frame: about a third of the time, the same verdicts
    // on the recogniser's tests.
    m_config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(), "-lm", lm.constData(),
                           "-lw", "3", "-dither", "no", "-remove_silence", "no", "-maxhmmpf", "4000", "-maxwpf", "10", "-fwdflat", "no", "-bestpath", "no", nullptr);
    if (m_config)
        m_ps = ps_init(m_config);
    if (!m_ps) {
        *error = QStringLiteral("The speech model cannot be loaded (%1).").arg(m_folder);
        return false;
    }
    for (auto it = ownWords.begin(); it != ownWords.end(); ++it)
        ps_add_word(m_ps, it.key().toUtf8().constData(), it.value().toLatin1().constData(), TRUE);
    return true;
}

void EnglishRival::hear(const std::vector<int16_t>& samples, const std::vector<float>& mean)
{
    m_segments.clear();
    m_words.clear();
    if (!m_ps || samples.empty())
        return;
    // From the same features as the grammar's pass: a stream of its own,
    // normalised by the mean the grammar's decoder started from.
    ps_start_stream(m_ps);
    cmn_live_set(ps_get_feat(m_ps)->cmn_struct, mean.data());
    if (ps_start_utt(m_ps) < 0)
        return;
    ps_process_raw(m_ps, samples.data(), samples.size(), FALSE, FALSE);
    ps_end_utt(m_ps);
    m_segments = decodedSegments(m_ps);
    int32 score = 0;
    const char* hyp = ps_get_hyp(m_ps, &score);
    m_words = hyp ? QString::fromUtf8(hyp).simplified() : QString();
}

std::pair<int, int> EnglishRival::wordStretch() const
{
    int first = -1, last = -1;
    for (const DecodedSegment& s : m_segments)
        if (!s.filler) {
            first = first < 0 ? s.first : std::min(first, s.first);
            last = std::max(last, s.last);
        }
    return {first, last};
}

double EnglishRival::scoreOver(int first, int last) const
{
    return nb::scoreOver(m_segments, first, last);
}

} // namespace nb
