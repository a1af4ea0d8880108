#pragma once
#include <QFont>
#include <QPainterPath>
#include <QRegion>
#include <QString>
#include <QTextLayout>
#include <QTimer>
#include <QWidget>

namespace nb {

// The word balloon beside a speaking character: sized for the whole
// sentence, showing the words as the voice reaches them, kept on the screen
// and pointing at the character. Never takes the focus.
class WordBalloon : public QWidget
{
    Q_OBJECT
public:
    explicit WordBalloon(QWidget* parent = nullptr);

    void begin(const QString& text, const QFont& font, const QRect& character);
    // Shows the text up to the end of the word at this character position.
    void reveal(int upTo);
    // Keeps pointing at the character when it moves.
    void follow(const QRect& character);
    // Closes after a short while, as a finished sentence does.
    void finish();
    void closeNow();

    QString text() const { return m_text; }
    QString shownText() const { return m_text.left(m_shown); }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void place(const QRect& character);
    // The balloon with its tail, in the window's coordinates.
    QPainterPath outline() const;
    // The bottom of the line holding this character position.
    int lineBottom(int position) const;

    QString m_text;
    int m_shown = 0;
    // Laid out once per text: the words keep their lines as they appear, and
    // a paint only draws.
    QTextLayout m_layout;
    QRect m_textRect;
    bool m_tailDown = true;
    int m_tailX = 0;
    QTimer m_closer;
    QRegion m_shape;
};

} // namespace nb
