/*
 * Copies the stored options into the dialog's controls and writes them back only when OK is
 * pressed. The constructor lays the controls out, ties the dependent ones to their checkboxes and
 * ends with reload(), which fills everything. Until accept() runs, edits live in the widgets and,
 * for the font, in m_font, so Cancel leaves the options as they were. A dialog that is shown again
 * still holds the abandoned edits unless reload() is called first.
 */
#include "platform/agent/PropertySheetWindow.h"

#include "platform/agent/AgentOptions.h"
#include "platform/agent/ListeningKey.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace nb {

namespace {

// The font dialog picks the style by name; a font without one (as stored
// fonts are) matches no name and the dialog falls on another style, for
// DejaVu Sans "Oblique". Name the family's style that is this font.
QFont withStyleName(QFont font)
{
    if (!font.styleName().isEmpty())
        return font;
    const QString family = font.family();
    // The first style whose slant, weight and stretch all equal the font's wins; only its name is
    // copied, so the size stays the caller's.
    for (const QString& style : QFontDatabase::styles(family)) {
        // A font sized in pixels reports a point size of -1, which the lookup cannot use.
        const QFont candidate = QFontDatabase::font(family, style, qMax(1, font.pointSize()));
        if (candidate.italic() == font.italic() && candidate.weight() == font.weight() &&
            candidate.stretch() == font.stretch()) {
            font.setStyleName(style);
            return font;
        }
    }
    return font;
}

} // namespace

// The options are held by reference and must outlive the dialog.
PropertySheetWindow::PropertySheetWindow(AgentOptions& options, QWidget* parent) : QDialog(parent), m_options(options)
{
    setWindowTitle(QStringLiteral("Character Options"));
    setObjectName(QStringLiteral("CharacterOptions"));
    auto* layout = new QVBoxLayout(this);

    auto* output = new QGroupBox(QStringLiteral("Output"), this);
    auto* ol = new QVBoxLayout(output);
    speechOutput = new QCheckBox(QStringLiteral("&Spoken output"), output);
    balloon = new QCheckBox(QStringLiteral("&Word balloon"), output);
    soundEffects = new QCheckBox(QStringLiteral("Sound &effects"), output);
    ol->addWidget(speechOutput);
    ol->addWidget(balloon);
    auto* fontRow = new QHBoxLayout;
    fontSample = new QLabel(output);
    fontButton = new QPushButton(QStringLiteral("&Font..."), output);
    fontRow->addWidget(fontSample, 1);
    fontRow->addWidget(fontButton);
    ol->addLayout(fontRow);
    ol->addWidget(soundEffects);
    layout->addWidget(output);

    auto* input = new QGroupBox(QStringLiteral("Speech input"), this);
    auto* il = new QFormLayout(input);
    speechInput = new QCheckBox(QStringLiteral("&Listen for spoken commands"), input);
    listeningKey = new QComboBox(input);
    listeningKey->setObjectName(QStringLiteral("ListeningKey"));
    listeningKey->addItems(ListeningKey::offeredKeys());
    listeningTip = new QCheckBox(QStringLiteral("Show the listening &tip"), input);
    il->addRow(speechInput);
    il->addRow(QStringLiteral("Listening &key (hold while speaking):"), listeningKey);
    il->addRow(listeningTip);
    layout->addWidget(input);
    connect(speechInput, &QCheckBox::toggled, listeningKey, &QWidget::setEnabled);
    connect(speechInput, &QCheckBox::toggled, listeningTip, &QWidget::setEnabled);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(balloon, &QCheckBox::toggled, fontButton, &QWidget::setEnabled);
    // The style name is added only to the copy handed to the font dialog. Cancelling there leaves
    // m_font and the sample alone.
    connect(fontButton, &QPushButton::clicked, this, [this] {
        bool ok = false;
        const QFont f = QFontDialog::getFont(&ok, withStyleName(m_font), this, QStringLiteral("Balloon Font"));
        if (ok)
            setFont_(f);
    });
    reload();
}

void PropertySheetWindow::setFont_(const QFont& font)
{
    // m_font is what accept() stores; the label only displays it.
    m_font = font;
    fontSample->setFont(font);
    fontSample->setText(QStringLiteral("%1, %2 pt").arg(font.family()).arg(font.pointSize()));
}

void PropertySheetWindow::reload()
{
    speechOutput->setChecked(m_options.speechOutput());
    balloon->setChecked(m_options.balloon());
    soundEffects->setChecked(m_options.soundEffects());
    // toggled comes only on a change: a new checkbox is already clear, so setChecked(false) emits
    // nothing and the button would stay enabled. The state is therefore set directly, here and for
    // the key and tip below.
    fontButton->setEnabled(balloon->isChecked());
    setFont_(m_options.balloonFont());
    speechInput->setChecked(m_options.speechInput());
    const QString key = m_options.listeningKey();
    // This match ignores case, so a stored key that differs from an offered one only in case
    // selects the offered entry, and OK then stores that spelling.
    int k = listeningKey->findText(key, Qt::MatchFixedString);
    if (k < 0) { // a key stored by hand: keep it on offer
        listeningKey->addItem(key);
        k = listeningKey->count() - 1;
    }
    listeningKey->setCurrentIndex(k);
    listeningTip->setChecked(m_options.listeningTip());
    listeningKey->setEnabled(speechInput->isChecked());
    listeningTip->setEnabled(speechInput->isChecked());
}

// Everything is stored before the dialog closes, so whoever waits for its result reads the new
// options. The key and tip are stored even while disabled: switching listening off does not lose
// them.
void PropertySheetWindow::accept()
{
    m_options.setSpeechOutput(speechOutput->isChecked());
    m_options.setBalloon(balloon->isChecked());
    m_options.setSoundEffects(soundEffects->isChecked());
    m_options.setBalloonFont(m_font);
    m_options.setListeningKey(listeningKey->currentText());
    m_options.setListeningTip(listeningTip->isChecked());
    m_options.setSpeechInput(speechInput->isChecked());
    QDialog::accept();
}

} // namespace nb
