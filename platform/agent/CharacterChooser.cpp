/*
 * Shows one character at a time and plays one of its animations as a preview. The constructor and
 * the Back and Next buttons all go through setIndex(), which fills in the texts, makes a renderer
 * for the character, picks the animation and calls step(). step() draws one frame and starts the
 * timer that calls it again for the next.
 */
#include "platform/agent/CharacterChooser.h"

#include "platform/agent/FrameRenderer.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace nb {

namespace {
constexpr int kPreview = 160;
}

CharacterChooser::CharacterChooser(QList<CharacterManifest> characters, const QString& current, QWidget* parent)
    : QDialog(parent), m_characters(std::move(characters))
{
    setWindowTitle(QStringLiteral("Default Character"));
    setObjectName(QStringLiteral("CharacterChooser"));
    auto* layout = new QVBoxLayout(this);
    preview = new QLabel(this);
    preview->setFixedSize(kPreview, kPreview);
    preview->setAlignment(Qt::AlignCenter);
    preview->setAccessibleName(QStringLiteral("Character preview"));
    preview->setStyleSheet(QStringLiteral("background: #eef3fa; border: 1px solid #9aa8bd;"));
    name = new QLabel(this);
    QFont bold = name->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    name->setFont(bold);
    // The character folder's texts are shown as they are, never as markup.
    name->setTextFormat(Qt::PlainText);
    description = new QLabel(this);
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setMinimumWidth(260);
    auto* top = new QHBoxLayout;
    top->addWidget(preview);
    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(description, 1);
    top->addLayout(text, 1);
    layout->addLayout(top);
    auto* nav = new QHBoxLayout;
    back = new QPushButton(QStringLiteral("< &Back"), this);
    next = new QPushButton(QStringLiteral("&Next >"), this);
    nav->addStretch();
    nav->addWidget(back);
    nav->addWidget(next);
    layout->addLayout(nav);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(back, &QPushButton::clicked, this, [this] { setIndex(m_index - 1); });
    connect(next, &QPushButton::clicked, this, [this] { setIndex(m_index + 1); });
    // chosen() indexes the list, so an empty one must not be accepted.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!m_characters.isEmpty());
    // Single shot because frames differ in duration; step() starts it anew each time.
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CharacterChooser::step);

    // Compared as UUIDs, so letter case and missing braces make no difference. Without a match the
    // first character is shown.
    int start = 0;
    for (int i = 0; i < m_characters.size(); ++i)
        if (QUuid::fromString(m_characters[i].identifier) == QUuid::fromString(current))
            start = i;
    setIndex(start);
}

// Defined here, where FrameRenderer is complete: the header only declares it, and unique_ptr needs
// the whole type to delete it.
CharacterChooser::~CharacterChooser() = default;

void CharacterChooser::setIndex(int index)
{
    if (m_characters.isEmpty()) {
        name->setText(QStringLiteral("No character is installed."));
        back->setEnabled(false);
        next->setEnabled(false);
        return;
    }
    // With three characters, 3 becomes 2 and -1 becomes 0.
    m_index = qBound(0, index, int(m_characters.size()) - 1);
    const CharacterManifest& m = m_characters[m_index];
    name->setText(m.name);
    description->setText(m.description);
    back->setEnabled(m_index > 0);
    next->setEnabled(m_index + 1 < m_characters.size());
    // The renderer, m_anim and m_frame belong together, so all three are replaced before step()
    // uses them.
    m_renderer = std::make_unique<FrameRenderer>(m);
    m_anim = m.find(m.stateAnimation(QStringLiteral("Greeting")));
    if (m_anim < 0)
        m_anim = m.find(m.stateAnimation(QStringLiteral("Idling")));
    if (m_anim < 0)
        m_anim = 0;
    m_frame = 0;
    m_timer.stop();
    step();
}

void CharacterChooser::step()
{
    // There is no renderer as long as the list is empty.
    if (!m_renderer)
        return;
    const CharacterManifest& m = m_characters[m_index];
    const auto& frames = m.animations[m_anim].frames;
    // The longer side is fitted to 152 pixels: a 128 by 64 character gets scale 1.1875 and is
    // drawn 152 by 76.
    const double scale = double(kPreview - 8) / qMax(m.width, m.height);
    preview->setPixmap(QPixmap::fromImage(m_renderer->image(m_anim, m_frame, QSize(int(m.width * scale), int(m.height * scale)))));
    // Read before m_frame moves on, as it belongs to the frame just drawn.
    const int duration = frames[m_frame].duration;
    // Loops the preview, with a pause before it starts over.
    m_frame = (m_frame + 1) % int(frames.size());
    // m_frame is 0 here when the last frame has just been drawn, so that one stays 1200 ms longer.
    m_timer.start(m_frame == 0 ? duration + 1200 : duration);
}

} // namespace nb
