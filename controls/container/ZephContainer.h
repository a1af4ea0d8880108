#pragma once
#include "controls/container/MessageHookClient.h"
#include "controls/container/ZephContainerIds.h"
#include "platform/window/WinRect.h"
#include "platform/window/WindowHandle.h"
#include "runtime/component/Control.h"
#include "runtime/component/ObjectCounter.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

namespace zephContainers {

class PictureBox;
class Canvas;

// One position-ordered child of the layout.
struct ChildOrderEntry {
    double Position = 0;
    int16_t Index = 0;
};

// The container control: a window that frames the controls the host puts in
// it (a caption bar on top, an edge frame), lays them out side by side or
// stacked, offers splitter bars between them, can be moved by its caption bar
// and sized by a sizing frame. Reached by hosts through its dispatch members.
class ZephContainer : public nb::Control, public MessageHookClient {
    Q_OBJECT
public:
    explicit ZephContainer(QWidget* parent = nullptr);
    ~ZephContainer() override;

    static nb::ObjectCounter& counter();

    // Persistence.
    void InitProperties() override;
    void ReadProperties(const nb::PropertyBag& bag) override;
    void WriteProperties(nb::PropertyBag& bag) override;

    // Properties.
    bool AutoSizeChildren() const { return m_autoSizeChildren; }
    void setAutoSizeChildren(bool New_AutoSizeChildren);
    int32_t AutoSizeChildrenType() const { return m_autoSizeChildrenType; }
    void setAutoSizeChildrenType(int32_t New_AutoSizeChildrenType);
    int32_t BorderStyle() const { return m_borderStyle; }
    void setBorderStyle(int32_t New_BorderStyle);
    int16_t BorderWidth() const { return m_borderWidth; }
    void setBorderWidth(int16_t New_BorderWidth);
    QString Caption() const { return m_caption; }
    void setCaption(const QString& newCaption);
    int16_t ChildSpacing() const { return m_childSpacing; }
    void setChildSpacing(int16_t New_ChildSpacing);
    QFont Font() const;
    void setFont(const QFont& newFont);
    uint32_t FontColor() const;
    void setFontColor(uint32_t New_ForeColor);
    bool Moveable() const { return m_moveable; }
    void setMoveable(bool newMoveable);
    bool Sizeable() const { return m_sizeable; }
    void setSizeable(bool newSizeable);
    bool Splitter() const { return m_splitter; }
    void setSplitter(bool newSplitter);
    uint32_t BackColor() const { return m_backColor; }
    void setBackColor(uint32_t New_BackColor);
    int32_t hwnd();

    // MessageHookClient
    EWindowMessages MsgResponse() const override { return emrConsume; }
    void setMsgResponse(EWindowMessages) override {}
    int32_t WindowProc(int32_t hwnd, int32_t iMsg, int32_t wParam, int32_t lParam) override;

    // Handlers the runtime calls. Each one that raises an event to the host
    // answers false when the host's handler deleted the control meanwhile.
    bool onResize();
    bool onPaint();
    bool onClick();
    bool onDoubleClick();
    bool onHitTest(float& X, float& Y, int16_t& HitResult);
    bool onKeyDown(int16_t& KeyCode, int16_t& Shift);
    bool onKeyPress(int16_t& KeyAscii);
    bool onKeyUp(int16_t& KeyCode, int16_t& Shift);
    bool onMouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y);
    bool onMouseMove(int16_t& Button, int16_t& Shift, float& X, float& Y);
    bool onMouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y);

    // Layout.
    void ArrangeChildren();
    QList<QWidget*> ContainedControls() const;
    QWidget* GetChildInOrder(int i, bool rebuild, int16_t& index);
    void EnsureSplitterBars();
    int16_t CountVisibleChildren() const;
    static void SortChildOrder(QList<ChildOrderEntry>& entries, int lo, int hi);
    static bool IsKeyDown(int key);

    // Caption bar, frame, moving, sizing.
    void UpdateCaptionBar();
    void PositionCaptionBar();
    void DrawCaptionBar();
    nb::WinRect GetBorderRect() const;
    double CaptionBarBottom() const;
    void DrawBorder();
    void ReleaseCursorClip();
    void ApplySizeableStyle(bool on);

    // Splitter bars.
    void MoveSplitter(int32_t delta, PictureBox* bar);
    static void SetHollowRegion(QWidget* window, bool hollow);

    double ScaleWidth() const;
    double ScaleHeight() const;

    // What tests and the gallery look at.
    PictureBox* captionBar() const { return m_captionBar; }
    const QList<PictureBox*>& splitterBars() const { return m_splitterBars; }
    const QList<ChildOrderEntry>& childOrder() const { return m_childOrder; }
    bool captionShown() const { return m_captionShown; }
    bool subclassAttached() const { return m_subclassAttached; }
    bool splitterDragging() const { return m_splitterDragging; }
    bool paintSuppressed() const { return m_paintSuppressed; }
    nb::Hwnd containerHwnd() const { return m_containerHwnd; }
    const Canvas& surface() const;
    // Called between children and between the two sizes of a splitter move;
    // processes pending events unless a paint is under way.
    std::function<void()> onProcessEvents;

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    void onInitialize();
    void AttachSubclass();
    void DetachSubclass();
    void onCaptionBarMouseDown(int16_t Button, int16_t Shift, float X, float Y);
    void onCaptionBarMouseMove(int16_t Button, int16_t Shift, float X, float Y);
    void onCaptionBarMouseUp(int16_t Button, int16_t Shift, float X, float Y);
    void onCaptionBarPaint();
    void onSplitterMouseDown(int Index, int16_t Button, int16_t Shift, float X, float Y);
    void onSplitterMouseMove(int Index, int16_t Button, int16_t Shift, float X, float Y);
    void onSplitterMouseUp(int Index, int16_t Button, int16_t Shift, float X, float Y);
    bool ArrangeChildrenOnce(); // true when the size changed meanwhile: run it again
    PictureBox* LoadSplitterBar();
    // Ends a splitter drag: the bar whole and solid again, painting back on.
    void EndSplitterDrag();
    void RepaintSurface();
    bool ProcessEvents(); // false when the control was deleted meanwhile
    bool RaiseMouse(nb::DispId id, const QString& name, int16_t& Button, int16_t& Shift, float& X, float& Y);
    bool RaiseKey(nb::DispId id, const QString& name, int16_t& KeyCode, int16_t& Shift);
    bool RaiseSimple(nb::DispId id, const QString& name);
    QColor surfaceColor() const;
    Canvas& surfaceCanvas();
    void registerMembers();

    nb::ObjectCounter::Guard m_guard;

    bool m_autoSizeChildren = false;
    int32_t m_autoSizeChildrenType = 0;
    int32_t m_borderStyle = 0;
    int16_t m_borderWidth = 0;
    QString m_caption;
    int16_t m_childSpacing = 0;
    bool m_moveable = false;
    bool m_sizeable = false;
    bool m_splitter = false;
    uint32_t m_backColor = 0x8000000F;

    PictureBox* m_captionBar = nullptr;
    QList<PictureBox*> m_splitterBars;
    QList<ChildOrderEntry> m_childOrder;
    QList<QPointer<QWidget>> m_added; // children in the order they arrived
    bool m_paintSuppressed = false;
    bool m_arranging = false;
    bool m_inResize = false;
    bool m_splitterDragging = false;
    int32_t m_splitterDragStartX = 0;
    int32_t m_splitterDragStartY = 0;
    int32_t m_splitterBarStart = 0;
    bool m_inMoveSplitter = false;
    QPointer<PictureBox> m_draggedBar;
    bool m_captionShown = false;
    bool m_captionDragging = false;
    int32_t m_captionDragStartX = 0;
    int32_t m_captionDragStartY = 0;
    bool m_subclassAttached = false;
    nb::Hwnd m_containerHwnd = 0;
    nb::WinRect m_lastBorderRect;
    bool m_borderDrawn = false;

    Canvas* m_surface = nullptr;
    bool m_creatingParts = false;
    bool m_inPaintEvent = false;
    bool m_inDoubleClick = false; // between a double click and its release
    bool m_paintEventPending = false; // the Paint event of a window-system paint is on its way
};

} // namespace zephContainers
