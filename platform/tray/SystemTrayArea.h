#pragma once
#include "platform/tray/NotificationArea.h"
#include <QList>
#include <QObject>
#include <QSystemTrayIcon>
#include <QTimer>
#include <memory>
#include <vector>

namespace nb {

// The notification area of a Linux desktop, on QSystemTrayIcon (a
// StatusNotifierItem host or an XEmbed tray). Each activation becomes the
// classic mouse messages, delivered queued to the icon's window; a tray host
// that appears only after the program still receives the icons.
class SystemTrayArea : public QObject, public NotificationArea {
    Q_OBJECT
public:
    explicit SystemTrayArea(QObject* parent = nullptr);
    ~SystemTrayArea() override;

    bool Shell_NotifyIcon(uint32_t message, const NotifyIconData& data) override;

    // The mouse messages one activation stands for: a click is a press and a
    // release, a double click the double-click message and a release, so a
    // double click comes out as 513, 514, 515, 514 as on the classic shell.
    static QList<int32_t> messagesFor(QSystemTrayIcon::ActivationReason reason);

    // Hands `mouseMessage` to `window` the way the record asked for.
    static void deliver(QWidget* window, uint32_t callbackMessage, int32_t mouseMessage);

    // The desktop's icon for a window and id (tests and diagnostics).
    QSystemTrayIcon* iconFor(const QWidget* window, uint32_t id) const;
    int iconCount() const { return int(m_entries.size()); }

private:
    struct Entry {
        QPointer<QWidget> window;
        uint32_t id = 0;
        uint32_t callbackMessage = 0;
        bool hasCallback = false;
        std::unique_ptr<QSystemTrayIcon> icon;
    };

    Entry* find(const QWidget* window, uint32_t id);
    void apply(Entry& e, const NotifyIconData& data);
    void onActivated(QSystemTrayIcon* icon, QSystemTrayIcon::ActivationReason reason);
    void dropEntriesOf(QObject* window);
    void waitForHost();
    void hostCheck();

    std::vector<std::unique_ptr<Entry>> m_entries;
    QTimer m_hostWait;
    int m_hostChecksLeft = 0;
};

} // namespace nb
