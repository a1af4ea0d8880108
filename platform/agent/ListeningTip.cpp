/*
 * Shows listening messages in a word balloon of its own, either until replaced or for two seconds,
 * with one timer doing the closing.
 */
#include "platform/agent/ListeningTip.h"

#include "platform/agent/WordBalloon.h"

namespace nb {

ListeningTip::ListeningTip(QObject* parent) : QObject(parent), m_balloon(new WordBalloon)
{
    m_balloon->setObjectName(QStringLiteral("ListeningTip"));
    m_closer.setSingleShot(true);
    m_closer.setInterval(2000);
    connect(&m_closer, &QTimer::timeout, this, &ListeningTip::hide);
}

ListeningTip::~ListeningTip()
{
    delete m_balloon;
}

void ListeningTip::show(const QString& text, const QFont& font, const QRect& character)
{
    // A timer left from an earlier brief tip would otherwise close this new text too early.
    m_closer.stop();
    m_balloon->begin(text, font, character);
    // Reveals the full length at once instead of word by word.
    m_balloon->reveal(int(text.size()));
}

void ListeningTip::showBriefly(const QString& text, const QFont& font, const QRect& character)
{
    show(text, font, character);
    m_closer.start();
}

void ListeningTip::hide()
{
    m_closer.stop();
    m_balloon->closeNow();
}

bool ListeningTip::isVisible() const
{
    return m_balloon->isVisible();
}

// Empty once the balloon has closed, whatever it last said.
QString ListeningTip::text() const
{
    return m_balloon->isVisible() ? m_balloon->text() : QString();
}

} // namespace nb
