#pragma once
#include <QIcon>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class ProgramState;
class StoredControl;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

// The new-messages window: one row per record of the new-mail list, the text
// of the clicked row below. Closing it acknowledges the new mail: the pending
// flag goes, the tray shows its normal picture, and the window only hides.
class NewMessagesWindow : public QWidget {
    Q_OBJECT
public:
    // `normalTrayIcon` is what closing the window calls on the tray window.
    NewMessagesWindow(ProgramState& state, std::function<void()> normalTrayIcon, QWidget* parent = nullptr);
    ~NewMessagesWindow() override;

    // Fills the window from the new-mail list; the body box starts empty.
    void SetupForm();
    // Rows for the records a check has added since the window was filled,
    // with the caption's count: an open window must not be closed (and the
    // mail taken as seen) on fewer messages than are pending. The rows shown,
    // the selected one and its text stay as they are.
    void ShowAddedMessages();
    // Shows the window and returns when it is hidden again; while it is open
    // the rest of the program's windows take no input. An already open window
    // is only brought to the front.
    void ShowModal();

    // Closing: stores the geometry; unless the program is exiting the close
    // is refused and the window hides (see above). Returns whether the unload
    // goes through.
    bool onUnload();
    void onMessageListItemClicked(int row);

    QTableWidget* messageList = nullptr;
    QPlainTextEdit* bodyView = nullptr;
    // The three containers' windows. They are ZephContainer controls made
    // from their stored bags; when that library cannot be had, plain frames
    // stand in so the messages can still be read.
    QWidget* mainContainer = nullptr;
    QWidget* topContainer = nullptr;
    QWidget* bottomContainer = nullptr;
    bool hostsContainers() const { return m_zephMain != nullptr; }

    // The upper frame's caption.
    QString topCaption();
    // The row's key ("K1", "K2", ...).
    QString rowKey(int row) const;

    // Outer window geometry in twips, as stored.
    double outerWidthTwips() const;
    double outerHeightTwips() const;
    double leftTwips() const;
    double topTwips() const;

signals:
    void hidden();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void onLoad();
    void onResize();
    void setTopCaption(const QString& caption);
    void setCountCaption(int count);
    void fillRow(int position);
    void readGeometry();
    void keepOnScreen();
    void applyOuterGeometry();
    void fitToFrame();
    int readableColumnWidth(int column) const;
    static bool isStored(const QString& key);
    bool createContainers();
    void createStandIns();
    QSize frameExtra() const;

    ProgramState& m_state;
    std::function<void()> m_normalTrayIcon;
    std::unique_ptr<StoredControl> m_zephMain;
    std::unique_ptr<StoredControl> m_zephTop;
    std::unique_ptr<StoredControl> m_zephBottom;
    QLabel* m_topCaption = nullptr; // stand-in frames only
    // The outer geometry to open with, frame included.
    QRect m_outer;
    bool m_framePending = false;
    int m_frameTries = 0;
};
