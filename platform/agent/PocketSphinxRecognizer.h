#pragma once
#include "platform/agent/EnglishRival.h"
#include "platform/agent/SpeechRecognizer.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

struct ps_decoder_s;
struct cmd_ln_s;

namespace nb {

// SpeechRecognizer on PocketSphinx with its US English model. A grammar of
// the phrases finds the nearest phrase for any sound, so a second decoder
// hears the same audio as free phones: when the best phrase explains the
// sound much worse than free phones do, it was not a phrase at all.
// (Keyword spotting, the other way to reject, missed most phrases in
// synthetic voices here.) While the key is held only the features' mean is
// gathered; finish() decodes the utterance with both, normalised by its
// own mean, so a verdict depends on the utterance's samples alone.
class PocketSphinxRecognizer : public SpeechRecognizer
{
public:
    // modelFolder: holds en-us/ (acoustic model), cmudict-en-us.dict and
    // en-us-phone.lm.bin.
    explicit PocketSphinxRecognizer(QString modelFolder = defaultModelFolder());
    ~PocketSphinxRecognizer() override;
    PocketSphinxRecognizer(const PocketSphinxRecognizer&) = delete;
    PocketSphinxRecognizer& operator=(const PocketSphinxRecognizer&) = delete;

    bool setPhrases(const QStringList& phrases, QStringList* skipped, QString* error) override;
    void setStrictPhrases(const QStringList& phrases) override;
    void begin() override;
    void feed(const int16_t* samples, int count) override;
    QString finish() override;

    // Whether the model's files are there (without loading them).
    bool canListen(QString* error) const override;
    // How much worse per frame the phrase of the last utterance explained
    // its stretch of sound than free phones did (NaN when none was found).
    double lastMargin() const { return m_margin; }

    // Whether a phrase must also hold up against general English over the
    // whole utterance (EnglishRival), and by how much per frame the rival
    // may explain it better. On unless switched off before the first
    // phrase list (it is loaded with the model, when the model has the
    // n-grams); it about triples the first utterance's wait for the model.
    void setRival(bool on) { m_useRival = on; }
    void setRivalBar(double bar) { m_rivalBar = bar; }
    static double defaultRivalBar();
    // That per-frame lead of the rival in the last utterance (NaN when
    // there was no phrase to judge), and what the rival heard.
    double lastRivalMargin() const { return m_rivalMargin; }
    QString lastRivalWords() const { return m_rival ? m_rival->words() : QString(); }

    static QString defaultModelFolder();
    // Pronunciations of our own for words the model's dictionary lacks.
    static QHash<QString, QString> ownPronunciations();

private:
    bool start(QString* error);
    bool knows(const QString& word);
    void sumFeatures(const float* frame);

    QString m_folder;
    cmd_ln_s* m_grammarConfig = nullptr;
    cmd_ln_s* m_loopConfig = nullptr;
    ps_decoder_s* m_grammar = nullptr;
    ps_decoder_s* m_loop = nullptr;
    bool m_searchReady = false;
    bool m_inUtterance = false;
    QByteArray m_searchName;
    int m_searches = 0;
    QStringList m_strict;
    std::vector<float> m_modelMean;
    uint32_t m_dither = 1;
    // The utterance as heard (dithered), for the second pass at finish().
    static constexpr size_t kMaxSamples = 16000 * 30;
    std::vector<int16_t> m_samples;
    bool m_tooLong = false;
    std::vector<double> m_cepSum; // of this utterance's features
    long m_cepFrames = 0;
    double m_margin = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<EnglishRival> m_rival;
    bool m_useRival = true;
    double m_rivalBar;
    double m_rivalMargin = std::numeric_limits<double>::quiet_NaN();
};

} // namespace nb
