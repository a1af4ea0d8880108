#pragma once
#include <QLabel>
#include <QUrl>

// A label that shows its text blue and underlined and opens its address in
// the user's browser when clicked; when nothing can open it, a message box
// says so. The text stays what it was given; the address is separate.
class HyperlinkLabel : public QLabel {
    Q_OBJECT
public:
    HyperlinkLabel(const QString& text, const QUrl& address, QWidget* parent = nullptr);

    QString linkText() const { return m_text; }
    QUrl address() const { return m_address; }
    // Opens the address (what a click does). False when no handler took it.
    bool open() const;

private:
    QString m_text;
    QUrl m_address;
};
