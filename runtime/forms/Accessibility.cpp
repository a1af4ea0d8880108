#include "runtime/forms/Accessibility.h"

#include <QAccessibleWidget>
#include <QHash>
#include <QPointer>
#include <QTabBar>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QWidget>

namespace nb {

namespace {

const char* const RoleProperty = "nb_accessibleRole";
const char* const FieldProperty = "nb_readOnlyField";
const char* const DecorativeProperty = "nb_decorative";

// A text that can be read but not changed, for the text interface.
class ReadOnlyText : public QAccessibleTextInterface
{
public:
    virtual QString content() const = 0;

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = content();
        if (endOffset < 0 || endOffset > all.size())
            endOffset = int(all.size());
        startOffset = qBound(0, startOffset, endOffset);
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(content().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return {};
    }
};

// The label whose buddy the widget is (a form layout's, or nameByLabel's).
QString buddyLabelName(const QWidget* widget)
{
    const QWidget* parent = widget->parentWidget();
    if (!parent)
        return {};
    for (const QLabel* l : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
        if (l->buddy() == widget)
            return labelName(l->text());
    return {};
}

// A combo box read as its label names it, with the chosen entry as its
// text. Its list of entries is a child only while that list is open: a
// closed or hidden combo box has no entries on the screen.
class ComboBoxAccessible : public QAccessibleWidget, public ReadOnlyText
{
public:
    explicit ComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }
    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString content() const override
    {
        return box()->lineEdit() ? box()->lineEdit()->text() : box()->currentText();
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            QString name = box()->accessibleName();
            if (name.isEmpty())
                name = buddyLabelName(box());
            return name.isEmpty() ? content() : name;
        }
        if (t == QAccessible::Value)
            return content();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = listOpen();
        s.editable = box()->isEditable();
        s.readOnly = !box()->isEditable();
        return s;
    }
    int childCount() const override { return int(childObjects().size()); }
    QAccessibleInterface* child(int index) const override
    {
        const QList<QObject*> objects = childObjects();
        return index >= 0 && index < objects.size() ? QAccessible::queryAccessibleInterface(objects.at(index))
                                                    : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child ? int(childObjects().indexOf(child->object())) : -1;
    }
    QStringList actionNames() const override
    {
        return {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()};
    }
    void doAction(const QString& action) override
    {
        if (action == QAccessibleActionInterface::showMenuAction() || action == QAccessibleActionInterface::pressAction()) {
            if (listOpen())
                box()->hidePopup();
            else
                box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

private:
    bool listOpen() const { return box()->view() && box()->view()->isVisible(); }
    QList<QObject*> childObjects() const
    {
        QList<QObject*> out;
        if (!box()->isVisible())
            return out;
        if (listOpen())
            out << box()->view();
        if (box()->lineEdit())
            out << box()->lineEdit();
        return out;
    }
};

// A framed label that shows a value: read as a read-only text field named
// by its caption, whose text is the value.
class ReadOnlyFieldAccessible : public QAccessibleWidget, public ReadOnlyText
{
public:
    explicit ReadOnlyFieldAccessible(QLabel* label)
        : QAccessibleWidget(label, QAccessible::EditableText)
    {
    }
    QString content() const override { return static_cast<QLabel*>(widget())->text(); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return content();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.editable = false;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
};

// A page tab of a tab bar. Qt marks the current tab focused wherever the
// focus is; this one only while the tab bar has the focus.
class PageTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PageTabAccessible(QTabBar* bar, int index)
        : m_bar(bar)
        , m_index(index)
    {
    }
    bool isValid() const override { return m_bar && m_index < m_bar->count(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_bar); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return {};
        if (t == QAccessible::Name)
            return labelName(m_bar->tabText(m_index));
        if (t == QAccessible::Description)
            return m_bar->tabToolTip(m_index);
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override
    {
        if (!isValid() || !m_bar->isVisible())
            return {};
        const QRect r = m_bar->tabRect(m_index);
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::PageTab; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        if (!isValid())
            return s;
        const bool current = m_bar->currentIndex() == m_index;
        s.invisible = !m_bar->isVisible() || !m_bar->isTabVisible(m_index);
        s.disabled = !m_bar->isEnabled() || !m_bar->isTabEnabled(m_index);
        s.focusable = m_bar->focusPolicy() != Qt::NoFocus;
        s.focused = current && m_bar->hasFocus();
        s.selectable = true;
        s.selected = current;
        return s;
    }
    QStringList actionNames() const override { return {QAccessibleActionInterface::pressAction()}; }
    void doAction(const QString& action) override
    {
        if (isValid() && action == QAccessibleActionInterface::pressAction())
            m_bar->setCurrentIndex(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void* interface_cast(QAccessible::InterfaceType t) override
    {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

private:
    QPointer<QTabBar> m_bar;
    int m_index;
};

// A tab bar: a page tab list whose tabs are its children.
class TabBarAccessible : public QAccessibleWidget
{
public:
    explicit TabBarAccessible(QTabBar* bar)
        : QAccessibleWidget(bar, QAccessible::PageTabList)
    {
    }
    ~TabBarAccessible() override
    {
        for (QAccessible::Id id : std::as_const(m_tabs))
            QAccessible::deleteAccessibleInterface(id);
    }
    QTabBar* bar() const { return static_cast<QTabBar*>(widget()); }
    int childCount() const override { return bar()->count(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= bar()->count())
            return nullptr;
        if (const auto it = m_tabs.constFind(index); it != m_tabs.cend())
            return QAccessible::accessibleInterface(*it);
        auto* tab = new PageTabAccessible(bar(), index);
        m_tabs.insert(index, QAccessible::registerAccessibleInterface(tab));
        return tab;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
            if (QAccessible::accessibleInterface(*it) == child)
                return it.key();
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        const int i = bar()->tabAt(bar()->mapFromGlobal(QPoint(x, y)));
        return i >= 0 ? child(i) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && bar()->accessibleName().isEmpty())
            return labelName(bar()->tabText(bar()->currentIndex()));
        return QAccessibleWidget::text(t);
    }

private:
    mutable QHash<int, QAccessible::Id> m_tabs;
};

// A decorative picture: not there for a screen reader.
class DecorativeAccessible : public QAccessibleWidget
{
public:
    explicit DecorativeAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }
    QString text(QAccessible::Text) const override { return {}; }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.invisible = true;
        return s;
    }
};

QAccessibleInterface* programFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    // Each widget is answered once, at its own class, before Qt's factory
    // answers at the Qt class it derives from.
    if (className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (widget->property(DecorativeProperty).toBool())
        return new DecorativeAccessible(widget);
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->property(FieldProperty).toBool())
        return new ReadOnlyFieldAccessible(label);
    if (auto* box = qobject_cast<QComboBox*>(widget))
        return new ComboBoxAccessible(box);
    if (auto* bar = qobject_cast<QTabBar*>(widget))
        return new TabBarAccessible(bar);
    const QVariant role = widget->property(RoleProperty);
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

// Qt keeps the first interface made for a widget, and a label's text set
// before it was named may have made Qt's own: that one gives way to ours.
template <class Ours>
void renewInterface(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (iface && !dynamic_cast<Ours*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

void installAccessibleInterfaces()
{
    // Factories installed later are asked first: Qt's own widget factory is
    // in place once the application object is.
    static const bool installed = [] {
        QAccessible::installFactory(programFactory);
        return true;
    }();
    (void)installed;
}

void markDecorative(QWidget* widget)
{
    installAccessibleInterfaces();
    widget->setProperty(DecorativeProperty, true);
    renewInterface<DecorativeAccessible>(widget);
}

void setAccessibleRole(QWidget* widget, QAccessible::Role role)
{
    installAccessibleInterfaces();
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
    installAccessibleInterfaces();
    if (qobject_cast<QLabel*>(field)) {
        field->setProperty(FieldProperty, true);
        renewInterface<ReadOnlyFieldAccessible>(field);
    }
    label->setBuddy(field);
    field->setAccessibleName(labelName(label->text()));
    // An editable combo box's text field is a control of its own.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit())
        combo->lineEdit()->setAccessibleName(field->accessibleName());
    if (!description.isEmpty())
        field->setAccessibleDescription(description);
}

} // namespace nb
