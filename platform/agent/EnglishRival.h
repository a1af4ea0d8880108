#pragma once
#include "platform/agent/DecodedSegments.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;

namespace nb {

// General English over the same sound as a grammar of a few phrases: a
// decoder with the model's word n-grams and its whole dictionary. Whatever
// was said, the grammar names its nearest phrase; this one names what was
// most likely said, so when it explains the whole utterance clearly better
// than the phrase does, the phrase was not said. Both use the same
// context-dependent acoustic model, so their scores compare closely.
class EnglishRival
{
public:
    // modelFolder as PocketSphinxRecognizer's; it needs en-us.lm.bin too.
    explicit EnglishRival(QString modelFolder);
    ~EnglishRival();
    EnglishRival(const EnglishRival&) = delete;
    EnglishRival& operator=(const EnglishRival&) = delete;

    static bool canListen(const QString& modelFolder);
    // Loads the model (once); words given are added with their phones.
    bool start(const QHash<QString, QString>& ownWords, QString* error);
    // Decodes a whole utterance: the samples the grammar's decoder got
    // (dithered alike) and the cepstral mean it started from.
    void hear(const std::vector<int16_t>& samples, const std::vector<float>& mean);

    // Acoustic score of what it heard over frames first..last (segments
    // partly inside counted in proportion), and its words.
    double scoreOver(int first, int last) const;
    QString words() const { return m_words; }
    // First and last frame of its words ({-1, -1} when it heard none).
    std::pair<int, int> wordStretch() const;

private:
    QString m_folder;
    cmd_ln_s* m_config = nullptr;
    ps_decoder_s* m_ps = nullptr;
    QList<DecodedSegment> m_segments;
    QString m_words;
};

} // namespace nb
