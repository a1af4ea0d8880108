#include "runtime/forms/Accessibility.h"

#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QWidget>

namespace nb {

namespace {

const char* const RoleProperty = "nb_accessibleRole";

QAccessibleInterface* roleFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const QVariant role = widget->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

} // namespace

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(roleFactory);
        return true;
    }();
    (void)installed;
    widget->setProperty(RoleProperty, int(role));
}

void announceText(QWidget* source, const QString& text)
{
    // Setting the name sends the name-change event itself; a repeated
    // sentence still has to be heard, so then the event is sent here.
    if (source->accessibleName() == text) {
        QAccessibleEvent changed(source, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    } else {
        source->setAccessibleName(text);
    }
    QAccessibleEvent alert(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

QString labelName(const QString& text)
{
    QString name;
    name.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // "&x" marks x as the mnemonic, "&&" is a plain '&'.
        if (text.at(i) == u'&') {
            if (++i == text.size())
                break;
        }
        name += text.at(i);
    }
    name = name.trimmed();
    while (name.endsWith(u':'))
        name = name.chopped(1).trimmed();
    return name;
}

void nameByLabel(QLabel* label, QWidget* field, const QString& description)
{
    label->setBuddy(field);
    field->setAccessibleName(labelName(label->text()));
    // An editable combo box's text field is a control of its own.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(field->accessibleName());
    if (!description.isEmpty())
        field->setAccessibleDescription(description);
}

} // namespace nb
