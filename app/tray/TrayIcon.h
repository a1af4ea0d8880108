#pragma once
#include "platform/tray/NotificationArea.h"
#include "platform/tray/NotifyIconData.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <cstdint>

// One icon in the notification area. The area reports mouse actions on the
// icon to the owner form's window as mouse moves whose x is the mouse message
// number; this class decodes them into MouseDown, MouseUp and MouseDblClick
// (button 1 left, 2 right). Notifications that arrive while one of those
// events is still being handled are dropped: the handlers open modal loops.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    explicit TrayIcon(nb::NotificationArea& area = nb::NotificationArea::desktop(), QObject* parent = nullptr);
    ~TrayIcon() override;

    static constexpr int32_t RecordSize = 88;
    static constexpr uint32_t IconId = 1;
    static constexpr uint32_t Flags = 7;
    static constexpr uint32_t CallbackMessage = 512;

    // The last call made: 0 none or Remove, 1 Add, 2 Modify. Not whether the
    // area accepted it.
    int16_t State() const { return m_state; }
    // These two build the record afresh; a missing Icon or OwnerForm raises
    // error 91 to the caller. The area's answer is not looked at.
    void Remove();
    void Modify();
    void Add();

    void setIcon(const QIcon& icon) { m_icon = icon; }
    QIcon Icon() const { return m_icon; }
    void setTooltip(const QString& vData);
    QString Tooltip() const;
    QWidget* OwnerForm() const { return m_owner; }
    void setOwnerForm(QWidget* form);

    // The owner form's mouse-move event; x and y in twips.
    void OwnerForm_MouseMove(int16_t button, int16_t shift, double x, double y);

    // The record kept from the last Add or Modify (what Remove sends).
    const nb::NotifyIconData& record() const { return m_record; }
    // The last mouse message decoded.
    int32_t lastMessage() const { return m_lastMessage; }

signals:
    void MouseDown(qint16 button);
    void MouseUp(qint16 button);
    void MouseDblClick(qint16 button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    nb::NotifyIconData buildRecord() const;
    void raiseFor(int32_t message);

    nb::NotificationArea& m_area;
    nb::NotifyIconData m_record;
    QString m_tooltip; // with its NUL once written
    QIcon m_icon;
    QPointer<QWidget> m_owner;
    int16_t m_state = 0;
    bool m_busy = false;
    int32_t m_lastMessage = 0;
};
