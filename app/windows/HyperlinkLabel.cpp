#include "app/windows/HyperlinkLabel.h"
#include "runtime/forms/Accessibility.h"

#include "runtime/forms/MsgBox.h"

#include <QDesktopServices>

HyperlinkLabel::HyperlinkLabel(const QString& text, const QUrl& address, QWidget* parent)
    : QLabel(parent)
    , m_text(text)
    , m_address(address)
{
    // Read as a link with its own words, not as a label with markup. Before
    // the text is set: setting it makes the label's interface.
    nb::setAccessibleRole(this, QAccessible::Link);
    setTextFormat(Qt::RichText);
    setText(QStringLiteral("<a href=\"%1\" style=\"color:#0000ff; text-decoration:underline;\">%2</a>")
                .arg(address.toString(QUrl::FullyEncoded).toHtmlEscaped(), text.toHtmlEscaped()));
    setToolTip(address.toDisplayString());
    setOpenExternalLinks(false);
    setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
    setAccessibleDescription(address.toDisplayString());
    // With no browser or file handler nothing would happen at all: say so.
    connect(this, &QLabel::linkActivated, this, [this](const QString&) {
        if (!open())
            nb::MsgBox::show(QStringLiteral("Could not open %1: no program on this computer opens it.")
                                 .arg(m_address.toDisplayString()),
                             nb::MsgBox::Exclamation, QString(), window());
    });
}

bool HyperlinkLabel::open() const
{
    return QDesktopServices::openUrl(m_address);
}
