#pragma once
#include <QObject>
#include <QString>
#include <QTimer>

class QFont;
class QRect;

namespace nb {

class WordBalloon;

// The small tip beside a listening character ("Nimby is listening…",
// "Heard: check mail"): a word balloon of its own, drawn the same way.
class ListeningTip : public QObject
{
    Q_OBJECT
public:
    explicit ListeningTip(QObject* parent = nullptr);
    ~ListeningTip() override;

    // Stays until replaced or hidden.
    void show(const QString& text, const QFont& font, const QRect& character);
    // Closes by itself after a moment.
    void showBriefly(const QString& text, const QFont& font, const QRect& character);
    void hide();

    bool isVisible() const;
    QString text() const;
    WordBalloon* balloon() const { return m_balloon; }

private:
    WordBalloon* m_balloon;
    QTimer m_closer;
};

} // namespace nb
