/*
 * Lays out child widgets in a row or column inside a control that draws its border on an
 * off-screen canvas and can show a caption bar for moving it and splitter bars for resizing
 * neighbours. Size changes arrive through resizeEvent or WindowProc and meet in onResize, while
 * paintEvent goes through onPaint; both lead to ArrangeChildren and DrawBorder. Layout numbers are
 * twips, window rectangles are pixels. Host handlers run in the middle of this work and may resize
 * or delete the control, so guard flags stop re-entry, and after such a call a liveness check must
 * come before any member is touched.
 */
#include "controls/container/ZephContainer.h"

#include "controls/container/Canvas.h"
#include "controls/container/ChildExtender.h"
#include "controls/container/PictureBox.h"
#include "controls/container/SubclassingService.h"
#include "runtime/forms/Accessibility.h"
#include "platform/window/AsyncKeyState.h"
#include "platform/window/CaptionPainter.h"
#include "platform/window/EdgePainter.h"
#include "platform/window/MessageTranslator.h"
#include "platform/window/PointerClip.h"
#include "platform/window/SizingFrame.h"
#include "platform/window/SystemColors.h"
#include "platform/window/WindowGeometry.h"
#include "platform/window/WindowMessages.h"
#include "platform/window/WindowRegion.h"
#include "platform/window/WindowStyle.h"
#include "platform/window/WindowTable.h"
#include "runtime/component/DispatchValue.h"
#include "runtime/component/PropertyBag.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Rounding.h"
#include "runtime/values/Twips.h"

#include <QApplication>
#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <memory>

namespace zephContainers {

using nb::DispatchValue;
using nb::Rounding;
using nb::Twips;

namespace {
// OLE colours: the high bit turns the low byte into a system colour index, 15 here and 9 below, so
// these values need OleColor::translate before they can be painted with.
constexpr uint32_t kDefaultBackColor = 0x8000000F;
constexpr uint32_t kDefaultFontColor = 0x80000009;

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. The layout, the sort and the drags
// share this rounding, so mixing in another one can shift results by a unit.
double rnd(double v)
{
    return Rounding::roundHalfEven(v);
}

bool sideBySide(int32_t type)
{
    return type == asEvenHorz || type == asUnevenHorz;
}

bool stacked(int32_t type)
{
    return type == asEvenVert || type == asUnevenVert;
}

// In these layouts the children keep their own length along the main axis and the last visible one
// takes what is left. They are also the types for which setSplitter lets the splitter be switched
// on.
bool uneven(int32_t type)
{
    return type == asUnevenHorz || type == asUnevenVert;
}

// Clears a guard flag on every way out, so an error in one run does not
// leave the control refusing every later one.
// A control deleted by a handler that ran while it processed events is not
// touched again: its flag is only cleared while the control still lives.
class FlagScope {
public:
    // The flag goes to true and later to false; its former value is not restored. A nested scope
    // on one flag would therefore clear it too early, which is why onResize, onPaint,
    // ArrangeChildrenOnce and MoveSplitter test their flag before they open a scope.
    FlagScope(bool& flag, nb::Control::Liveness alive) : m_flag(flag), m_alive(std::move(alive)) { m_flag = true; }
    ~FlagScope()
    {
        // The flag is a member of the control, so the reference dangles once the control is gone;
        // liveness has to be asked before the write.
        if (m_alive)
            m_flag = false;
    }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    nb::Control::Liveness m_alive;
};

// The leading number of a text, as the runtime's Val reads it.
int16_t leadingNumber(const QString& s)
{
    int i = 0;
    while (i < s.size() && s[i].isSpace())
        ++i;
    int start = i;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    while (i < s.size() && s[i].isDigit())
        ++i;
    // toInt fails for an empty run of digits and for a number beyond int, and both give 0. "12:3"
    // gives 12, ":3" gives 0, and 40000 is clamped to 32767.
    bool ok = false;
    const int v = s.mid(start, i - start).toInt(&ok);
    return ok ? int16_t(qBound(-32768, v, 32767)) : int16_t(0);
}
} // namespace

// One counter for all instances, built on the first call and so ready for the first constructor
// whatever the order of static initialisation.
nb::ObjectCounter& ZephContainer::counter()
{
    static nb::ObjectCounter c;
    return c;
}

ZephContainer::ZephContainer(QWidget* parent)
    : nb::Control(parent)
    , m_guard(counter())
{
    // surfaceCanvas dereferences this pointer without a test, so the canvas has to exist before
    // anything that draws or clears. The control owns it and deletes it in the destructor.
    m_surface = new Canvas;
    registerMembers();
    onInitialize();
}

// Detaching looks up the window handle of this control, so it belongs in this body, while the
// widget base is still intact.
ZephContainer::~ZephContainer()
{
    // onTerminate
    DetachSubclass();
    // A move by the caption bar keeps the process-wide clip until its
    // release, which a control that goes meanwhile never sees.
    if (m_captionDragging)
        ReleaseCursorClip();
    delete m_surface;
}

// Access by dispatch id goes through the same getters and setters as direct calls, so range
// checks, change notifications and relayout apply to both. The lambdas hold a bare this and must
// not outlive the control.
void ZephContainer::registerMembers()
{
    auto& m = members();
    m.addProperty(DispIds::AutoSizeChildren, QStringLiteral("AutoSizeChildren"),
                  [this] { return DispatchValue::fromBool(AutoSizeChildren()); },
                  [this](const QVariant& v) { setAutoSizeChildren(DispatchValue::toBool(v)); });
    m.addProperty(DispIds::AutoSizeChildrenType, QStringLiteral("AutoSizeChildrenType"),
                  [this] { return DispatchValue::fromInt32(AutoSizeChildrenType()); },
                  [this](const QVariant& v) { setAutoSizeChildrenType(DispatchValue::toInt32(v)); });
    m.addProperty(DispIds::BorderStyle, QStringLiteral("BorderStyle"),
                  [this] { return DispatchValue::fromInt32(BorderStyle()); },
                  [this](const QVariant& v) { setBorderStyle(DispatchValue::toInt32(v)); });
    m.addProperty(DispIds::BorderWidth, QStringLiteral("BorderWidth"),
                  [this] { return DispatchValue::fromInt16(BorderWidth()); },
                  [this](const QVariant& v) { setBorderWidth(DispatchValue::toInt16(v)); });
    m.addProperty(DispIds::Caption, QStringLiteral("Caption"),
                  [this] { return DispatchValue::fromString(Caption()); },
                  [this](const QVariant& v) { setCaption(DispatchValue::toString(v)); });
    m.addProperty(DispIds::ChildSpacing, QStringLiteral("ChildSpacing"),
                  [this] { return DispatchValue::fromInt16(ChildSpacing()); },
                  [this](const QVariant& v) { setChildSpacing(DispatchValue::toInt16(v)); });
    m.addObjectProperty(DispIds::Font, QStringLiteral("Font"), [this] { return DispatchValue::fromFont(Font()); },
                        [this](const QVariant& v) { setFont(DispatchValue::toFont(v)); });
    m.addProperty(DispIds::FontColor, QStringLiteral("FontColor"),
                  [this] { return DispatchValue::fromColor(FontColor()); },
                  [this](const QVariant& v) { setFontColor(DispatchValue::toColor(v)); });
    m.addProperty(DispIds::Moveable, QStringLiteral("Moveable"),
                  [this] { return DispatchValue::fromBool(Moveable()); },
                  [this](const QVariant& v) { setMoveable(DispatchValue::toBool(v)); });
    m.addProperty(DispIds::Sizeable, QStringLiteral("Sizeable"),
                  [this] { return DispatchValue::fromBool(Sizeable()); },
                  [this](const QVariant& v) { setSizeable(DispatchValue::toBool(v)); });
    m.addProperty(DispIds::Splitter, QStringLiteral("Splitter"),
                  [this] { return DispatchValue::fromBool(Splitter()); },
                  [this](const QVariant& v) { setSplitter(DispatchValue::toBool(v)); });
    m.addProperty(DispIds::BackColor, QStringLiteral("BackColor"),
                  [this] { return DispatchValue::fromColor(BackColor()); },
                  [this](const QVariant& v) { setBackColor(DispatchValue::toColor(v)); });
    m.addMethod(DispIds::hwnd, QStringLiteral("hwnd"),
                [this](QVariantList&) { return DispatchValue::fromInt32(hwnd()); });
}

// ---- creation and persistence ----

void ZephContainer::onInitialize()
{
    m_childOrder.clear();
    // While this flag is set, event() ignores added children. Without it the caption bar and the
    // splitter bar would be recorded in m_added like the host's own controls.
    m_creatingParts = true;
    // The painted caption names the framed area for screen readers.
    nb::setAccessibleRole(this, QAccessible::Grouping);
    m_captionBar = new PictureBox(this);
    m_captionBar->setObjectName(QStringLiteral("m_CaptionBar"));
    m_captionBar->setBackColor(nb::OleColor::fromColor(nb::SystemColors::color(nb::SystemColors::ActiveCaption)));
    m_captionBar->hide();
    m_captionBar->onMouseDown = [this](int16_t b, int16_t s, float x, float y) { onCaptionBarMouseDown(b, s, x, y); };
    m_captionBar->onMouseMove = [this](int16_t b, int16_t s, float x, float y) { onCaptionBarMouseMove(b, s, x, y); };
    m_captionBar->onMouseUp = [this](int16_t b, int16_t s, float x, float y) { onCaptionBarMouseUp(b, s, x, y); };
    m_captionBar->onPaint = [this] { onCaptionBarPaint(); };
    // The first splitter bar, the template of the others: invisible, no border.
    PictureBox* bar = new PictureBox(this);
    bar->setObjectName(QStringLiteral("SplitterBar"));
    bar->hide();
    m_splitterBars.append(bar);
    // The handlers capture the bar's position in m_splitterBars, not its pointer; 0 is right
    // because this is the first bar in the list.
    const int index = 0;
    bar->onMouseDown = [this, index](int16_t b, int16_t s, float x, float y) { onSplitterMouseDown(index, b, s, x, y); };
    bar->onMouseMove = [this, index](int16_t b, int16_t s, float x, float y) { onSplitterMouseMove(index, b, s, x, y); };
    bar->onMouseUp = [this, index](int16_t b, int16_t s, float x, float y) { onSplitterMouseUp(index, b, s, x, y); };
    m_creatingParts = false;
    setAutoFillBackground(false);
    // paintEvent covers the whole widget with the canvas image, so a background fill by Qt
    // beforehand would be wasted and could flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The default size is given in twips: at 15 twips per pixel it comes to 128 by 91 pixels.
    resize(Twips::toPixelsX(1920), Twips::toPixelsY(1365));
}

// Sets up an instance that has no stored state. The plain defaults, such as 50 for both distances,
// appear again as fallbacks in ReadProperties and WriteProperties; a change has to be made in all
// three places, or new and loaded controls will differ.
void ZephContainer::InitProperties()
{
    QFont f = ambientFont();
    m_captionBar->setFontObject(f);
    m_captionBar->setForeColor(kDefaultFontColor);
    // The caption font departs from the ambient font in size and weight alone.
    f.setPointSizeF(10);
    f.setBold(true);
    m_captionBar->setFontObject(f);
    m_borderWidth = 50;
    m_childSpacing = 50;
    m_sizeable = false;
    m_autoSizeChildrenType = asEvenHorz;
    m_autoSizeChildren = false;
    m_splitter = false;
    m_borderStyle = None;
    m_moveable = false;
    m_caption.clear();
    // LoadSplitterBar copies its colours from bar 0, so colouring this one also settles the bars
    // made later.
    m_splitterBars[0]->setBackColor(m_backColor);
    // A run-time instance without stored state still knows its container
    // and follows its own WM_SIZE, as a stored one does.
    if (ambientUserMode()) {
        m_containerHwnd = nb::WindowTable::instance().handleOf(parentWidget());
        AttachSubclass();
    }
}

// Fills the fields directly instead of calling the setters, so loading raises no PropertyChanged
// and starts no layout for each value. The calls at the end then apply the loaded state to the
// window and the caption bar.
void ZephContainer::ReadProperties(const nb::PropertyBag& bag)
{
    m_sizeable = bag.readBool(QStringLiteral("Sizeable"), false);
    m_borderStyle = bag.readInt32(QStringLiteral("BorderStyle"), 0);
    m_autoSizeChildrenType = bag.readInt32(QStringLiteral("AutoSizeChildrenType"), 1);
    m_autoSizeChildren = bag.readBool(QStringLiteral("AutoSizeChildren"), false);
    m_borderWidth = bag.readInt16(QStringLiteral("BorderWidth"), 50);
    m_childSpacing = bag.readInt16(QStringLiteral("ChildSpacing"), 50);
    m_splitter = bag.readBool(QStringLiteral("Splitter"), false);
    m_moveable = bag.readBool(QStringLiteral("Moveable"), false);
    m_backColor = bag.readColor(QStringLiteral("BackColor"), kDefaultBackColor);
    // Must follow the reading of BackColor, since surfaceColor translates m_backColor.
    surfaceCanvas().clear(surfaceColor());
    update();
    m_caption = bag.readString(QStringLiteral("Caption"), QString());
    m_captionBar->setFontObject(bag.readFont(QStringLiteral("Font"), ambientFont()));
    m_captionBar->setForeColor(bag.readColor(QStringLiteral("FontColor"), kDefaultFontColor));

    m_containerHwnd = nb::WindowTable::instance().handleOf(parentWidget());
    // The sizing frame changes the client area, which PositionCaptionBar measures, so the style is
    // applied before the caption bar is updated.
    ApplySizeableStyle(m_sizeable);
    UpdateCaptionBar();
    if (ambientUserMode())
        AttachSubclass();
}

void ZephContainer::WriteProperties(nb::PropertyBag& bag)
{
    bag.writeBool(QStringLiteral("Sizeable"), m_sizeable, false);
    bag.writeInt32(QStringLiteral("BorderStyle"), m_borderStyle, 0);
    bag.writeString(QStringLiteral("Caption"), m_caption, QString());
    bag.writeInt32(QStringLiteral("AutoSizeChildrenType"), m_autoSizeChildrenType, 1);
    bag.writeBool(QStringLiteral("AutoSizeChildren"), m_autoSizeChildren, false);
    bag.writeInt16(QStringLiteral("BorderWidth"), m_borderWidth, 50);
    bag.writeInt16(QStringLiteral("ChildSpacing"), m_childSpacing, 50);
    bag.writeBool(QStringLiteral("Splitter"), m_splitter, false);
    bag.writeColor(QStringLiteral("BackColor"), m_backColor, kDefaultBackColor);
    bag.writeBool(QStringLiteral("Moveable"), m_moveable, false);
    // Font and FontColor have no field of their own here; the caption bar holds them, and they are
    // read back from it.
    bag.writeFont(QStringLiteral("Font"), m_captionBar->Font(), ambientFont());
    bag.writeColor(QStringLiteral("FontColor"), m_captionBar->ForeColor(), kDefaultFontColor);
}

// ---- properties ----

void ZephContainer::setAutoSizeChildren(bool value)
{
    // There is no test for an unchanged value: setting true again raises Resize and runs the
    // layout once more. Going through onResize also sets m_inResize, which lets the layout proceed
    // while a mouse button is held down. Switching off hides the bars and leaves the children
    // where they are.
    m_autoSizeChildren = value;
    if (value) {
        if (!onResize())
            return;
    } else {
        for (PictureBox* bar : m_splitterBars)
            bar->hide();
    }
    PropertyChanged(QStringLiteral("AutoSizeChildren"));
}

void ZephContainer::setAutoSizeChildrenType(int32_t value)
{
    if (value == m_autoSizeChildrenType)
        return;
    m_autoSizeChildrenType = value;
    PropertyChanged(QStringLiteral("AutoSizeChildrenType"));
    // Changing to an even type drops the splitter; changing to an uneven one does not turn it on.
    // A drag in progress has to end here because it keeps m_paintSuppressed set, and the repaint
    // below, whose onPaint runs the layout, would then do nothing.
    m_splitter = m_splitter && uneven(value);
    if (!m_splitter)
        EndSplitterDrag();
    RepaintSurface();
}

void ZephContainer::setBorderStyle(int32_t value)
{
    if (value == m_borderStyle)
        return;
    m_borderStyle = value;
    PropertyChanged(QStringLiteral("BorderStyle"));
    RepaintSurface();
}

void ZephContainer::setBorderWidth(int16_t value)
{
    // Negative and unchanged values are ignored without an error. The width affects only the
    // margins of the layout, so a repaint is needed just when the children are sized
    // automatically.
    if (value < 0 || value == m_borderWidth)
        return;
    m_borderWidth = value;
    PropertyChanged(QStringLiteral("BorderWidth"));
    if (m_autoSizeChildren)
        RepaintSurface();
}

void ZephContainer::setCaption(const QString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    // Has to run before onResize: it decides whether the bar is shown, and CaptionBarBottom reads
    // that when the children are placed.
    UpdateCaptionBar();
    if (!onResize())
        return;
    PropertyChanged(QStringLiteral("Caption"));
}

void ZephContainer::setChildSpacing(int16_t value)
{
    // The gap is also the thickness of a splitter bar, so the smallest accepted value is 1; a gap
    // of 0 would leave nothing to grab.
    if (value < 1 || value == m_childSpacing)
        return;
    m_childSpacing = value;
    PropertyChanged(QStringLiteral("ChildSpacing"));
    if (m_autoSizeChildren)
        RepaintSurface();
}

QFont ZephContainer::Font() const
{
    return m_captionBar->Font();
}

void ZephContainer::setFont(const QFont& value)
{
    m_captionBar->setFontObject(value);
    // The bar's height comes from the font's text height, so a new font moves the border and the
    // children too, hence the full onResize.
    UpdateCaptionBar();
    if (!onResize())
        return;
    PropertyChanged(QStringLiteral("Font"));
}

uint32_t ZephContainer::FontColor() const
{
    return m_captionBar->ForeColor();
}

void ZephContainer::setFontColor(uint32_t value)
{
    m_captionBar->setForeColor(value);
    if (m_captionBar->isVisible())
        m_captionBar->repaint();
    PropertyChanged(QStringLiteral("FontColor"));
}

void ZephContainer::setMoveable(bool value)
{
    if (value == m_moveable)
        return;
    m_moveable = value;
    // A moveable control shows its caption bar even when the caption is empty, so this property
    // can change the room left for the children.
    UpdateCaptionBar();
    if (!onResize())
        return;
    PropertyChanged(QStringLiteral("Moveable"));
}

void ZephContainer::setSizeable(bool value)
{
    if (value == m_sizeable)
        return;
    m_sizeable = value;
    ApplySizeableStyle(value);
    PositionCaptionBar();
    PropertyChanged(QStringLiteral("Sizeable"));
}

void ZephContainer::setSplitter(bool value)
{
    // With an even layout a request for true counts as false, so it changes nothing and raises no
    // notification when the splitter is already off.
    const bool masked = value && uneven(m_autoSizeChildrenType);
    if (masked == m_splitter)
        return;
    m_splitter = masked;
    if (!m_splitter) {
        // Even while a held button keeps the layout from running.
        EndSplitterDrag();
        for (PictureBox* bar : m_splitterBars)
            bar->hide();
    }
    // ArrangeChildren returns nothing, yet host code that runs during the layout may delete the
    // control; the token taken beforehand tells whether PropertyChanged may still be raised.
    const Liveness alive = liveness();
    ArrangeChildren();
    if (!alive)
        return;
    PropertyChanged(QStringLiteral("Splitter"));
}

void ZephContainer::setBackColor(uint32_t value)
{
    m_backColor = value;
    // Clearing wipes the border along with the background; the paint scheduled by update draws it
    // again in onPaint.
    surfaceCanvas().clear(surfaceColor());
    update();
    PropertyChanged(QStringLiteral("BackColor"));
}

int32_t ZephContainer::hwnd()
{
    return nb::WindowTable::instance().handleOf(this);
}

// ---- handlers ----

QColor ZephContainer::surfaceColor() const
{
    // A colour that cannot be translated is painted black.
    return nb::OleColor::translate(m_backColor, palette()).value_or(QColor(Qt::black));
}

// Fits the canvas to the current widget size on each access, so drawing code need not follow
// resizes itself. The const surface() hands out the canvas as it was last fitted.
Canvas& ZephContainer::surfaceCanvas()
{
    m_surface->ensureSize(size(), surfaceColor());
    return *m_surface;
}

const Canvas& ZephContainer::surface() const
{
    return *m_surface;
}

void ZephContainer::RepaintSurface()
{
    // A repaint from inside paintEvent would be recursive painting, which Qt forbids. Outside it,
    // a visible control repaints synchronously, so a layout driven by onPaint has been attempted
    // by the time this returns.
    if (m_inPaintEvent)
        return;
    if (isVisible())
        repaint();
    else
        update();
}

bool ZephContainer::ProcessEvents()
{
    const Liveness alive = liveness();
    if (onProcessEvents) {
        // The hook is copied before the call because it may replace onProcessEvents or delete the
        // control, and either would destroy the function object while it is running.
        const std::function<void()> hook = onProcessEvents;
        hook();
    }
    // Processing events inside a paint event would paint inside a paint.
    if (alive && !m_inPaintEvent)
        QCoreApplication::processEvents();
    return alive.alive();
}

// The result is RaiseEvent's: false means a handler deleted the control, and the caller must leave
// without touching a member.
bool ZephContainer::RaiseSimple(nb::DispId id, const QString& name)
{
    QVariantList args;
    return RaiseEvent(id, name, args);
}

bool ZephContainer::onResize()
{
    if (!RaiseSimple(EventIds::Resize, QStringLiteral("Resize")))
        return false;
    // The layout processes events, so another size change can arrive before this call has
    // finished. The inner call still raises Resize but leaves the work to the outer one, whose
    // ArrangeChildrenOnce notices the new size and starts over.
    if (m_inResize)
        return true;
    const Liveness alive = liveness();
    // Besides blocking re-entry, this flag lifts the rule in ArrangeChildrenOnce that a held mouse
    // button postpones the layout; otherwise children would not follow while the user drags the
    // window edge.
    FlagScope inResize(m_inResize, alive);
    DrawBorder();
    // The children are placed below the caption bar, so the bar needs its new position and height
    // before ArrangeChildren reads them.
    PositionCaptionBar();
    ArrangeChildren();
    return alive.alive();
}

bool ZephContainer::onPaint()
{
    // True inside a running onPaint and for the whole of a splitter drag. Drawing then would lay
    // the children out again under the bar being dragged.
    if (m_paintSuppressed)
        return true;
    {
        const Liveness alive = liveness();
        FlagScope suppressed(m_paintSuppressed, alive);
        // Children must stay put while a splitter is dragged or applied, and a layout already
        // under way finishes by itself.
        if (!m_arranging && !m_inMoveSplitter && !m_splitterDragging)
            ArrangeChildren();
        if (!alive)
            return false;
        DrawBorder();
    }
    // Inside the window system's paint the host's handler must not run: one
    // that unloads the form would pull the window out from under the paint.
    // It runs right after, once per burst of paints.
    if (m_inPaintEvent) {
        if (!m_paintEventPending) {
            // Several paints before the event loop runs again share one queued Paint event. The
            // control is the context object of the call, so Qt drops it if the control is
            // destroyed first.
            m_paintEventPending = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared before the event is raised, so a paint caused by the handler can
                    // queue the next Paint instead of being swallowed.
                    m_paintEventPending = false;
                    (void)RaiseSimple(EventIds::Paint, QStringLiteral("Paint"));
                },
                Qt::QueuedConnection);
        }
        return true;
    }
    return RaiseSimple(EventIds::Paint, QStringLiteral("Paint"));
}

void ZephContainer::AttachSubclass()
{
    // Detaching first keeps at most one subscription from this control, so the single flag is
    // enough to balance attach and detach.
    DetachSubclass();
    SubclassingService::AttachMessage(this, hwnd(), int32_t(nb::WindowMessages::Size));
    // AttachMessage can raise a runtime error; setting the flag afterwards keeps DetachSubclass
    // from removing a subscription that was never made.
    m_subclassAttached = true;
}

void ZephContainer::DetachSubclass()
{
    if (!m_subclassAttached)
        return;
    SubclassingService::DetachMessage(this, hwnd(), int32_t(nb::WindowMessages::Size));
    m_subclassAttached = false;
}

int32_t ZephContainer::WindowProc(int32_t window, int32_t iMsg, int32_t, int32_t)
{
    // A second way into onResize besides resizeEvent, for size messages seen at window level. The
    // handler may delete the control, which is harmless here because no member is used afterwards.
    if (window == hwnd() && iMsg == int32_t(nb::WindowMessages::Size))
        onResize();
    return 0;
}

// The handlers below return false when the host's handler of the event they
// raise deleted the control; their callers then stop at once. What the host
// wrote into the arguments comes back either way (the values are the caller's).

bool ZephContainer::onClick()
{
    if (!RaiseSimple(EventIds::Click, QStringLiteral("Click")))
        return false;
    // The pointer clip belongs to the process, not to this control, so a click is also used to
    // free the pointer.
    ReleaseCursorClip();
    return true;
}

bool ZephContainer::onDoubleClick()
{
    return RaiseSimple(EventIds::DblClick, QStringLiteral("DblClick"));
}

// The argument positions 0, 1 and 2 are the event's signature: the host writes into this list and
// the values are read back by position. HitResult is the one meant as an answer, and its incoming
// value stands if no handler changes it.
bool ZephContainer::onHitTest(float& X, float& Y, int16_t& HitResult)
{
    QVariantList args{QVariant::fromValue(X), QVariant::fromValue(Y), QVariant::fromValue<qint16>(HitResult)};
    const bool alive = RaiseEvent(EventIds::HitTest, QStringLiteral("HitTest"), args);
    X = args.value(0).toFloat();
    Y = args.value(1).toFloat();
    HitResult = DispatchValue::toInt16(args.value(2));
    return alive;
}

bool ZephContainer::RaiseKey(nb::DispId id, const QString& name, int16_t& KeyCode, int16_t& Shift)
{
    QVariantList args{QVariant::fromValue<qint16>(KeyCode), QVariant::fromValue<qint16>(Shift)};
    const bool alive = RaiseEvent(id, name, args);
    KeyCode = DispatchValue::toInt16(args.value(0));
    Shift = DispatchValue::toInt16(args.value(1));
    return alive;
}

bool ZephContainer::onKeyDown(int16_t& KeyCode, int16_t& Shift)
{
    return RaiseKey(EventIds::KeyDown, QStringLiteral("KeyDown"), KeyCode, Shift);
}

bool ZephContainer::onKeyPress(int16_t& KeyAscii)
{
    QVariantList args{QVariant::fromValue<qint16>(KeyAscii)};
    const bool alive = RaiseEvent(EventIds::KeyPress, QStringLiteral("KeyPress"), args);
    KeyAscii = DispatchValue::toInt16(args.value(0));
    return alive;
}

bool ZephContainer::onKeyUp(int16_t& KeyCode, int16_t& Shift)
{
    return RaiseKey(EventIds::KeyUp, QStringLiteral("KeyUp"), KeyCode, Shift);
}

// Shared by the three mouse events, so they have the same argument order: button, shift, then X
// and Y in twips.
bool ZephContainer::RaiseMouse(nb::DispId id, const QString& name, int16_t& Button, int16_t& Shift, float& X,
                               float& Y)
{
    QVariantList args{QVariant::fromValue<qint16>(Button), QVariant::fromValue<qint16>(Shift), QVariant::fromValue(X),
                      QVariant::fromValue(Y)};
    const bool alive = RaiseEvent(id, name, args);
    Button = DispatchValue::toInt16(args.value(0));
    Shift = DispatchValue::toInt16(args.value(1));
    X = args.value(2).toFloat();
    Y = args.value(3).toFloat();
    return alive;
}

bool ZephContainer::onMouseDown(int16_t& Button, int16_t& Shift, float& X, float& Y)
{
    return RaiseMouse(EventIds::MouseDown, QStringLiteral("MouseDown"), Button, Shift, X, Y);
}

bool ZephContainer::onMouseMove(int16_t& Button, int16_t& Shift, float& X, float& Y)
{
    return RaiseMouse(EventIds::MouseMove, QStringLiteral("MouseMove"), Button, Shift, X, Y);
}

bool ZephContainer::onMouseUp(int16_t& Button, int16_t& Shift, float& X, float& Y)
{
    return RaiseMouse(EventIds::MouseUp, QStringLiteral("MouseUp"), Button, Shift, X, Y);
}

// ---- Qt events: the runtime's notifications ----

bool ZephContainer::event(QEvent* e)
{
    // Qt may send ChildAdded while the child is still being constructed, so nothing but its
    // address is stored here; questions about its type or state wait until ContainedControls. The
    // QPointer turns null when the child is deleted.
    if (e->type() == QEvent::ChildAdded && !m_creatingParts) {
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (child->isWidgetType())
            m_added.append(QPointer<QWidget>(static_cast<QWidget*>(child)));
    }
    return nb::Control::event(e);
}

void ZephContainer::resizeEvent(QResizeEvent* e)
{
    nb::Control::resizeEvent(e);
    onResize();
}

void ZephContainer::paintEvent(QPaintEvent*)
{
    {
        // The flag makes RepaintSurface return at once, keeps DrawBorder from scheduling another
        // paint, keeps ProcessEvents from running the event loop and makes onPaint queue the
        // host's event.
        FlagScope painting(m_inPaintEvent, liveness());
        if (!onPaint())
            return; // a host's code that ran meanwhile (the layout's) deleted the control
    }
    // The painter is opened after onPaint because that call may resize the control or delete it,
    // and neither may happen under an active painter.
    QPainter p(this);
    p.drawImage(0, 0, surfaceCanvas().image());
}

void ZephContainer::showEvent(QShowEvent* e)
{
    nb::Control::showEvent(e);
    // The result can be ignored because nothing follows that would touch a deleted control. The
    // base class has handled the event before the host gets to react.
    RaiseSimple(EventIds::Show, QStringLiteral("Show"));
}

void ZephContainer::hideEvent(QHideEvent* e)
{
    nb::Control::hideEvent(e);
    RaiseSimple(EventIds::Hide, QStringLiteral("Hide"));
}

namespace {
struct MouseArgs {
    int16_t button;
    int16_t shift;
    float x;
    float y;
};
// A Qt move event names no single button, so moves report the set of held buttons and the other
// events the one that changed. Pixels become twips: at 15 per pixel, x = 10 is reported as 150.
MouseArgs mouseArgs(QMouseEvent* e, bool moving)
{
    const QPointF p = e->position();
    return MouseArgs{moving ? PictureBox::buttonsOf(e->buttons()) : PictureBox::buttonOf(e->button()),
                     PictureBox::shiftOf(e->modifiers()), float(p.x() * Twips::perPixelX()),
                     float(p.y() * Twips::perPixelY())};
}
} // namespace

void ZephContainer::mousePressEvent(QMouseEvent* e)
{
    MouseArgs a = mouseArgs(e, false);
    onMouseDown(a.button, a.shift, a.x, a.y);
}

void ZephContainer::mouseMoveEvent(QMouseEvent* e)
{
    MouseArgs a = mouseArgs(e, true);
    onMouseMove(a.button, a.shift, a.x, a.y);
}

void ZephContainer::mouseReleaseEvent(QMouseEvent* e)
{
    // The release that ends a double click ends no click of its own: the
    // first release already raised it.
    const bool endsDoubleClick = m_inDoubleClick;
    m_inDoubleClick = false;
    MouseArgs a = mouseArgs(e, false);
    if (!onMouseUp(a.button, a.shift, a.x, a.y))
        return;
    // A click needs the release to fall inside the control. The test uses the event's own
    // position, so coordinates changed by the MouseUp handler have no influence.
    if (!endsDoubleClick && rect().contains(e->position().toPoint()))
        onClick();
}

void ZephContainer::mouseDoubleClickEvent(QMouseEvent*)
{
    // Qt sends press, release, double click, release. The flag carries the knowledge from the
    // third to the fourth, where mouseReleaseEvent consumes it.
    m_inDoubleClick = true;
    onDoubleClick();
}

void ZephContainer::keyPressEvent(QKeyEvent* e)
{
    int16_t code = int16_t(nb::MessageTranslator::virtualKey(e->key()));
    int16_t shift = PictureBox::shiftOf(e->modifiers());
    if (!onKeyDown(code, shift))
        return;
    // Keys without text, such as the arrows, raise no KeyPress. Otherwise the first UTF-16 unit of
    // the text is passed on.
    if (!e->text().isEmpty()) {
        int16_t ascii = int16_t(e->text().at(0).unicode());
        onKeyPress(ascii);
    }
}

void ZephContainer::keyReleaseEvent(QKeyEvent* e)
{
    int16_t code = int16_t(nb::MessageTranslator::virtualKey(e->key()));
    int16_t shift = PictureBox::shiftOf(e->modifiers());
    onKeyUp(code, shift);
}

// ---- layout ----

double ZephContainer::ScaleWidth() const
{
    return width() * Twips::perPixelX();
}

double ZephContainer::ScaleHeight() const
{
    return height() * Twips::perPixelY();
}

// Lists the host's controls in the order they were added. Unlike QObject's children(), that order
// does not change when a widget is raised. Positions in this list are what m_childOrder and the
// splitter tags store, so changing the filter or the order changes their meaning.
QList<QWidget*> ZephContainer::ContainedControls() const
{
    QList<QWidget*> result;
    for (const QPointer<QWidget>& p : m_added) {
        QWidget* w = p.data();
        // Entries stay in m_added when a child is deleted or moved to another parent, so both
        // cases are filtered here. Top-level windows and the control's own helpers take no part in
        // the layout.
        if (!w || w->parentWidget() != this || w == m_captionBar || m_splitterBars.contains(w)
            || qobject_cast<nb::SizingFrame*>(w) || w->isWindow())
            continue;
        // A child that left and came back was recorded twice but may be placed only once.
        if (!result.contains(w))
            result.append(w);
    }
    return result;
}

bool ZephContainer::IsKeyDown(int key)
{
    return nb::AsyncKeyState::get(key) == nb::AsyncKeyState::Down;
}

int16_t ZephContainer::CountVisibleChildren() const
{
    const QList<QWidget*> children = ContainedControls();
    // At design time hidden children count as well. ArrangeChildrenOnce skips children by the same
    // rule; if the two disagreed, it would miss the last child or recognise it too early.
    if (!ambientUserMode())
        return int16_t(children.size());
    int16_t n = 0;
    for (QWidget* w : children)
        if (ChildExtender::Visible(w))
            ++n;
    return n;
}

// A recursive quicksort by position over the inclusive range lo to hi, which must hold at least
// one entry. It is not stable: children at the same position may change places.
void ZephContainer::SortChildOrder(QList<ChildOrderEntry>& entries, int lo, int hi)
{
    const int mid = int(rnd((lo + hi) / 2.0));
    // The pivot is a rounded copy, so it need not equal any entry: 10.4 becomes 10. The scans can
    // therefore run past every entry, and only their tests against hi and lo stop them inside the
    // range.
    const double pivot = rnd(entries[mid].Position);
    int a = lo;
    int b = hi;
    while (a <= b) {
        while (entries[a].Position < pivot && a < hi)
            ++a;
        while (pivot < entries[b].Position && b > lo)
            --b;
        if (a <= b) {
            std::swap(entries[a], entries[b]);
            ++a;
            --b;
        }
    }
    if (lo < b)
        SortChildOrder(entries, lo, b);
    if (a < hi)
        SortChildOrder(entries, a, hi);
}

// Returns the i-th child by left or top position and, in index, its place in ContainedControls.
// Past the end it returns null and leaves index alone.
QWidget* ZephContainer::GetChildInOrder(int i, bool rebuild, int16_t& index)
{
    const QList<QWidget*> children = ContainedControls();
    const int n = int(children.size());
    if (i >= n)
        return nullptr;
    // The order is kept between calls so that children already moved by a layout do not reshuffle
    // those still to come. It is rebuilt on request or when the number of children no longer
    // matches.
    if (n != m_childOrder.size() || rebuild) {
        m_childOrder = QList<ChildOrderEntry>(n);
        for (int j = 0; j < n; ++j) {
            if (sideBySide(m_autoSizeChildrenType))
                m_childOrder[j].Position = ChildExtender::Left(children[j]);
            else if (stacked(m_autoSizeChildrenType))
                m_childOrder[j].Position = ChildExtender::Top(children[j]);
            m_childOrder[j].Index = int16_t(j);
        }
        SortChildOrder(m_childOrder, 0, n - 1);
    }
    index = m_childOrder[i].Index;
    return children.value(index);
}

PictureBox* ZephContainer::LoadSplitterBar()
{
    // Taken before the append, so it equals the position the new bar will have. The handlers keep
    // this number, so bars must not be removed from the list or reordered.
    const int index = int(m_splitterBars.size());
    m_creatingParts = true;
    PictureBox* bar = new PictureBox(this);
    m_creatingParts = false;
    bar->setObjectName(QStringLiteral("SplitterBar"));
    bar->setBackColor(m_splitterBars[0]->BackColor());
    bar->setForeColor(m_splitterBars[0]->ForeColor());
    bar->hide();
    bar->onMouseDown = [this, index](int16_t b, int16_t s, float x, float y) { onSplitterMouseDown(index, b, s, x, y); };
    bar->onMouseMove = [this, index](int16_t b, int16_t s, float x, float y) { onSplitterMouseMove(index, b, s, x, y); };
    bar->onMouseUp = [this, index](int16_t b, int16_t s, float x, float y) { onSplitterMouseUp(index, b, s, x, y); };
    m_splitterBars.append(bar);
    return bar;
}

void ZephContainer::EnsureSplitterBars()
{
    // n children have n - 1 gaps. For an empty container this is -1, which the signed comparison
    // handles: no bar is added.
    const qsizetype wanted = ContainedControls().size() - 1;
    while (m_splitterBars.size() < wanted)
        LoadSplitterBar();
}

void ZephContainer::ArrangeChildren()
{
    // A size that changed while the children were placed starts the layout
    // over; a loop, so a container that keeps changing size cannot exhaust
    // the stack (events are processed on every round).
    while (ArrangeChildrenOnce()) {
    }
}

bool ZephContainer::ArrangeChildrenOnce()
{
    // A nested call from a host's handler returns false and leaves the work to the running layout.
    // The function returns true just when the size changed under it and the caller should begin
    // again.
    if (!m_autoSizeChildren || m_arranging)
        return false;
    bool restart = false;
    const Liveness alive = liveness();
    {
        FlagScope arranging(m_arranging, alive);

        IsKeyDown(nb::AsyncKeyState::VkRButton);
        IsKeyDown(nb::AsyncKeyState::VkLButton);
        const bool right = IsKeyDown(nb::AsyncKeyState::VkRButton);
        const bool left = IsKeyDown(nb::AsyncKeyState::VkLButton);
        // A held button may mean a drag in progress, so children are not moved under the pointer
        // unless a resize asks for it. The first two reads above are discarded; the second pair
        // decides.
        if ((right || left) && !m_inResize)
            return false;

        EnsureSplitterBars();

        const int32_t type = m_autoSizeChildrenType;
        const bool horz = sideBySide(type);
        const bool vert = stacked(type);
        // The main axis is the one along which children follow each other, the cross axis the
        // other. The caption bar takes space at the top, so it shortens the cross axis of a row
        // and shifts the start of a column.
        int32_t total = 0;
        int32_t cross = 0;
        double mainOffset = 0;
        double crossOffset = 0;
        if (horz) {
            total = int32_t(rnd(ScaleWidth()));
            cross = int32_t(rnd(ScaleHeight()));
            crossOffset = CaptionBarBottom();
        } else if (vert) {
            total = int32_t(rnd(ScaleHeight()));
            cross = int32_t(rnd(ScaleWidth()));
            mainOffset = CaptionBarBottom();
        }
        auto currentTotal = [&] { return int32_t(rnd(horz ? ScaleWidth() : ScaleHeight())); };
        auto currentCross = [&] { return int32_t(rnd(horz ? ScaleHeight() : ScaleWidth())); };

        const int32_t borderWidth = m_borderWidth;
        const int32_t spacing = m_childSpacing;
        double prevEnd = 0;
        int32_t each = 0;
        bool first = true;
        const int n = int(ContainedControls().size());
        const int nVis = CountVisibleChildren();
        if (nVis > 0) {
            // The products are 32-bit here: margins too large for the window
            // then lay out nothing instead of failing with an overflow.
            const double rest = double(total - 2 * borderWidth - (nVis - 1) * spacing) - mainOffset;
            // With 1920 twips, margins and gaps of 50 and three visible children, rest is 1920 -
            // 100 - 100 = 1720 and each is 573, the fraction being cut. The test on nVis also
            // prevents a division by zero.
            each = int32_t(rnd(rest)) / nVis;
        }

        const bool userMode = ambientUserMode();
        int visCount = 0;
        for (int i = 0; i < n; ++i) {
            int16_t index = 0;
            QWidget* child = GetChildInOrder(i, first, index);
            first = false;
            if (!child)
                break;
            // Completes the tag of the bar before this child. The bar between the children with
            // indexes 2 and 0 gets "2" in one round and "2:0" in the next, which MoveSplitter
            // takes apart. The assignment further down discards the text of the previous layout.
            if (i > 0 && i - 1 < m_splitterBars.size())
                m_splitterBars[i - 1]->Tag += QStringLiteral(":") + QString::number(index);
            PictureBox* bar = nullptr;
            if (i < n - 1 && i < m_splitterBars.size()) {
                bar = m_splitterBars[i];
                bar->hide();
                bar->Tag = QString::number(index);
            }
            // The bar has been hidden and tagged before this skip, so a hidden child keeps its
            // slot in the order but shows no bar after it.
            if (!(ChildExtender::Visible(child) || !userMode))
                continue;

            ++visCount;
            const bool last = visCount == nVis;
            double pos = prevEnd + spacing;
            if (visCount == 1)
                pos = rnd(borderWidth + prevEnd + mainOffset);
            double len = uneven(type) ? -1 : each;
            // A length of -1 means the child keeps its own. Only the last visible child of an
            // uneven layout gets the remainder: starting at 1200 in 1920 twips with a margin of
            // 50, it becomes 670 long.
            if (!(type == asEvenHorz || type == asEvenVert)) {
                len = -1;
                if (last)
                    len = total - pos - borderWidth;
            }
            // The steps below resize along the main axis only for lengths above 1, so 0, 1 and
            // negative values all leave the child's length as it is. Too little room thus moves
            // children without shrinking them.
            if (len == 0)
                len = 1;
            const double crossPos = rnd(borderWidth + crossOffset);
            // With 1365 twips across, a margin of 50 and 300 taken by the caption bar, the child
            // starts at 350 and is 965 long, ending 50 short of the edge. A negative result
            // becomes 1.
            double crossLen = rnd(cross - 2.0 * borderWidth - crossOffset);
            if (crossLen < 0)
                crossLen = 1;

            if (horz || vert) {
                using Setter = void (*)(QWidget*, double);
                const struct {
                    Setter set;
                    double value;
                } steps[] = {
                    {horz ? &ChildExtender::setLeft : &ChildExtender::setTop, pos},
                    {len > 1 ? (horz ? &ChildExtender::setWidth : &ChildExtender::setHeight) : nullptr, len},
                    {horz ? &ChildExtender::setTop : &ChildExtender::setLeft, crossPos},
                    {horz ? &ChildExtender::setHeight : &ChildExtender::setWidth, crossLen},
                };
                // A visible child gets its resize at once, inside the setter: a
                // host's handler there (a nested container's Resize) may
                // delete the child or this control with it.
                QPointer<QWidget> guard(child);
                // The control is checked before the child, because a deleted control usually takes
                // its children with it and then the whole layout must stop, not just this loop.
                for (const auto& step : steps) {
                    if (!step.set)
                        continue;
                    step.set(child, step.value);
                    if (!alive)
                        return false;
                    if (!guard)
                        break;
                }
                if (!guard)
                    break;

                // Lets the child's resize and any host code take effect before its real size is
                // read. The control may be gone afterwards.
                if (!ProcessEvents())
                    return false;
                if (currentTotal() != total || currentCross() != cross) {
                    // The host changed the container's size, so the numbers taken at the start are
                    // stale. Leaving the loop ends the scope of m_arranging, without which the
                    // repeated call would return at once.
                    restart = true;
                    break;
                }
                if (!guard)
                    break;

                // The length is read back because a child may settle on a size other than the one
                // requested, and because len may still be -1. The bar and the next child follow
                // the real end.
                len = rnd(horz ? ChildExtender::Width(child) : ChildExtender::Height(child));
                if (!last && bar) {
                    if (horz) {
                        ChildExtender::Move(bar, pos + len, crossPos, spacing, crossLen);
                        bar->setMousePointer(9);
                    } else {
                        ChildExtender::Move(bar, crossPos, pos + len, crossLen, spacing);
                        bar->setMousePointer(7);
                    }
                }
            }
            prevEnd = pos + len;
            if (!last && bar) {
                bar->setBackColor(m_backColor);
                // Bars appear at run time only, and only with the splitter on. Otherwise they are
                // placed all the same but stay hidden.
                bar->setVisible(m_splitter && userMode);
                bar->raise();
            }
        }
    }
    return restart;
}

// ---- caption bar, frame, moving, sizing ----

void ZephContainer::UpdateCaptionBar()
{
    if (accessibleName() != m_caption)
        setAccessibleName(m_caption);
    if (!m_caption.isEmpty() || m_moveable) {
        PositionCaptionBar();
        DrawCaptionBar();
        if (!m_captionShown) {
            m_captionBar->show();
            RepaintSurface();
        }
        // The layout reads this flag rather than isVisible, which is false for every child of a
        // hidden control; the caption's space is thus reserved even before the control is shown.
        m_captionShown = true;
    } else {
        m_captionBar->hide();
        m_captionShown = false;
    }
}

void ZephContainer::PositionCaptionBar()
{
    nb::WinRect client;
    nb::WindowGeometry::clientRect(hwnd(), client);
    const double tx = Twips::perPixelX();
    const double ty = Twips::perPixelY();
    const double left = client.left * tx;
    const double top = client.top * ty;
    double width = (client.right - 2 * client.left) * tx;
    // Before the window has a usable client area its width can be 0; the bar then keeps the width
    // it has.
    if (width == 0)
        width = ChildExtender::Width(m_captionBar);
    // The sample has a tall letter and a descender, so the height depends on the font and not on
    // the caption's wording, and an empty caption still gets a full bar. The extra 30 twips are 2
    // pixels at 15 twips each.
    const double height = m_captionBar->TextHeight(QStringLiteral("Qq")) + 30;
    ChildExtender::Move(m_captionBar, left, top, width, height);
}

void ZephContainer::DrawCaptionBar()
{
    if (!m_captionShown)
        return;
    const nb::Hwnd bar = nb::WindowTable::instance().handleOf(m_captionBar);
    nb::WinRect client;
    nb::WindowGeometry::clientRect(bar, client);
    Canvas& canvas = m_captionBar->canvas();
    {
        // The block closes the painter before Print writes the caption, since Qt allows one active
        // painter per image. The background must come first or it would cover the text.
        QPainter p(&canvas.image());
        nb::CaptionPainter::drawCaption(p, client.toQRect(),
                                        nb::CaptionPainter::DcActive | nb::CaptionPainter::DcIcon
                                            | nb::CaptionPainter::DcText | nb::CaptionPainter::DcGradient,
                                        m_captionBar->palette());
    }
    m_captionBar->CurrentX = 25;
    m_captionBar->CurrentY = 0;
    m_captionBar->Print(m_caption);
    // This also runs from the bar's own paint handler, where an update would request the next
    // paint without end.
    if (!m_captionBar->painting())
        m_captionBar->update();
}

void ZephContainer::onCaptionBarPaint()
{
    DrawCaptionBar();
}

nb::WinRect ZephContainer::GetBorderRect() const
{
    nb::WinRect r{0, 0, width(), height()};
    if (m_captionShown) {
        const double bottom = ChildExtender::Top(m_captionBar) + ChildExtender::Height(m_captionBar);
        // The border begins one pixel below the caption bar: a bar ending at 270 twips is 18
        // pixels high, so the top becomes 19.
        r.top = int32_t(rnd(bottom / Twips::perPixelY() + r.top + 1));
    }
    return r;
}

// The twips counterpart of the top edge in GetBorderRect, with the same gap of one pixel: 270 + 15
// = 285 twips, or 19 pixels. Change both together, or border and children drift apart.
double ZephContainer::CaptionBarBottom() const
{
    if (!m_captionShown)
        return 0;
    return ChildExtender::Top(m_captionBar) + ChildExtender::Height(m_captionBar) + Twips::perPixelY();
}

void ZephContainer::DrawBorder()
{
    Canvas& canvas = surfaceCanvas();
    // The canvas keeps its contents between calls, so the previous border is overdrawn in the
    // surface colour first. Without this a resized control would show the old frame inside the new
    // one.
    if (m_borderDrawn) {
        canvas.drawMode = Canvas::CopyPen;
        canvas.drawStyle = Canvas::DrawSolid;
        canvas.drawWidth = 5;
        canvas.box(QPoint(m_lastBorderRect.left, m_lastBorderRect.top),
                   QPoint(m_lastBorderRect.right, m_lastBorderRect.bottom), surfaceColor());
    }
    m_lastBorderRect = GetBorderRect();
    m_borderDrawn = true;
    {
        QPainter p(&canvas.image());
        const QRect r = m_lastBorderRect.toQRect();
        using E = nb::EdgePainter;
        switch (m_borderStyle) {
        case Single:
            E::drawEdge(p, r, E::BdrRaisedOuter, E::BfRect | E::BfMono, palette());
            break;
        case Raised:
            E::drawEdge(p, r, E::EdgeRaised, E::BfLeft | E::BfTop, palette());
            E::drawEdge(p, r, E::EdgeRaised, E::BfRight | E::BfBottom, palette());
            break;
        case Insert:
            E::drawEdge(p, r, E::EdgeSunken, E::BfLeft | E::BfTop, palette());
            E::drawEdge(p, r, E::EdgeSunken, E::BfRight | E::BfBottom, palette());
            break;
        case Frame:
            E::drawEdge(p, r, E::EdgeEtched, E::BfLeft | E::BfTop, palette());
            E::drawEdge(p, r, E::EdgeEtched, E::BfRight | E::BfBottom, palette());
            break;
        default:
            break;
        }
    }
    // Within paintEvent the canvas is copied to the widget right afterwards; an update there would
    // cause one paint after another.
    if (!m_inPaintEvent)
        update();
}

void ZephContainer::ReleaseCursorClip()
{
    nb::WinRect desktop;
    nb::WindowGeometry::windowRect(nb::WindowTable::instance().desktopWindow(), desktop);
    // The pointer is freed by clipping it to the whole desktop, which replaces whatever smaller
    // area was set before.
    nb::PointerClip::instance().clipCursor(&desktop);
}

void ZephContainer::onCaptionBarMouseDown(int16_t Button, int16_t, float X, float Y)
{
    if (Button != 1 || !m_moveable)
        return;
    // Set before the container is looked up, so a control without a usable container can still be
    // moved, only without confining the pointer. The destructor also relies on it to release the
    // clip.
    m_captionDragging = true;
    m_captionDragStartX = int32_t(rnd(X));
    m_captionDragStartY = int32_t(rnd(Y));
    nb::WinRect r;
    if (!m_containerHwnd)
        m_containerHwnd = nb::WindowTable::instance().handleOf(parentWidget());
    if (!nb::WindowGeometry::clientRect(m_containerHwnd, r))
        return; // no container to keep the pointer in
    QPoint tl(r.left, r.top);
    QPoint br(r.right, r.bottom);
    // clipCursor is given screen coordinates, so both corners of the client area are converted.
    nb::WindowGeometry::clientToScreen(m_containerHwnd, tl);
    nb::WindowGeometry::clientToScreen(m_containerHwnd, br);
    const nb::WinRect screen{tl.x(), tl.y(), br.x(), br.y()};
    nb::PointerClip::instance().clipCursor(&screen);
}

void ZephContainer::onCaptionBarMouseMove(int16_t, int16_t, float X, float Y)
{
    if (!m_moveable || !m_captionDragging)
        return;
    const int32_t tx = int32_t(rnd(Twips::perPixelX()));
    const int32_t ty = int32_t(rnd(Twips::perPixelY()));
    // X is measured within the bar, and the bar travels with the control, so the start point stays
    // valid for the whole drag. From 300 to 360 at 15 twips per pixel dx is -4, and subtracting it
    // moves the control 4 pixels right. A shift of 14 twips gives 0 and is left for a later move.
    const int32_t dx = tx ? int32_t(rnd(m_captionDragStartX - X)) / tx : 0;
    const int32_t dy = ty ? int32_t(rnd(m_captionDragStartY - Y)) / ty : 0;
    if (dx == 0 && dy == 0)
        return;
    nb::WinRect r;
    nb::WindowGeometry::windowRect(hwnd(), r);
    QPoint p(r.left, r.top);
    // The window rectangle is in screen coordinates, but a child window is positioned relative to
    // its container's client area.
    nb::WindowGeometry::screenToClient(m_containerHwnd, p);
    nb::WindowGeometry::setWindowPos(hwnd(), nb::WindowGeometry::HwndNoTopMost, p.x() - dx, p.y() - dy, r.width(),
                                     r.height(), nb::WindowGeometry::SwpNoZOrder | nb::WindowGeometry::SwpFrameChanged);
}

void ZephContainer::onCaptionBarMouseUp(int16_t, int16_t, float, float)
{
    m_captionDragging = false;
    ReleaseCursorClip();
}

void ZephContainer::ApplySizeableStyle(bool on)
{
    const nb::Hwnd h = hwnd();
    int32_t style = nb::WindowStyle::style(h) & ~nb::WindowStyle::ThickFrame;
    if (on)
        style |= nb::WindowStyle::ThickFrame;
    nb::WindowStyle::setStyle(h, style);
    using G = nb::WindowGeometry;
    // Windows does not recompute a window's frame on a style change alone; SwpFrameChanged forces
    // it. The zeros are ignored because the flags keep size, position and stacking order.
    G::setWindowPos(h, G::HwndNoTopMost, 0, 0, 0, 0, G::SwpNoSize | G::SwpNoMove | G::SwpNoZOrder | G::SwpFrameChanged);
}

// ---- splitter bars ----

void ZephContainer::onSplitterMouseDown(int Index, int16_t Button, int16_t, float X, float Y)
{
    if (Button != 1 || !m_splitter || m_splitterDragging)
        return;
    PictureBox* bar = m_splitterBars.value(Index);
    if (!bar)
        return;
    m_splitterDragging = true;
    m_draggedBar = bar;
    m_splitterDragStartX = int32_t(rnd(X));
    m_splitterDragStartY = int32_t(rnd(Y));
    if (stacked(m_autoSizeChildrenType))
        m_splitterBarStart = int32_t(rnd(ChildExtender::Top(bar)));
    else if (sideBySide(m_autoSizeChildrenType))
        m_splitterBarStart = int32_t(rnd(ChildExtender::Left(bar)));
    // The bar becomes a dotted outline, so the children stay visible beneath it while it is
    // dragged.
    SetHollowRegion(bar, true);
    Canvas& c = bar->canvas();
    c.drawStyle = Canvas::DrawDot;
    c.drawWidth = 1;
    bar->LineBox(0, 0, bar->ScaleWidth() - 8, bar->ScaleHeight() - 8, 0x0);
    // Stays set until EndSplitterDrag, so a drag that ended by any other route would leave the
    // control without further painting.
    m_paintSuppressed = true;
}

void ZephContainer::onSplitterMouseMove(int Index, int16_t, int16_t, float X, float Y)
{
    if (!m_splitterDragging || !m_splitter)
        return;
    PictureBox* bar = m_splitterBars.value(Index);
    if (!bar)
        return;
    if (stacked(m_autoSizeChildrenType)) {
        // The pointer position is relative to the bar, which follows it, so the offset from the
        // start point is added to the bar's current place: with a start of 20, Y = 35 and a top of
        // 500, the new top is 515. The children wait for the release.
        if (Y != m_splitterDragStartY)
            ChildExtender::setTop(bar, (double(Y) - m_splitterDragStartY) + ChildExtender::Top(bar));
    } else if (sideBySide(m_autoSizeChildrenType)) {
        if (X != m_splitterDragStartX)
            ChildExtender::setLeft(bar, (double(X) - m_splitterDragStartX) + ChildExtender::Left(bar));
    }
}

void ZephContainer::onSplitterMouseUp(int Index, int16_t, int16_t, float, float)
{
    PictureBox* bar = m_splitterBars.value(Index);
    if (m_splitter && m_splitterDragging && bar) {
        int32_t delta = 0;
        if (stacked(m_autoSizeChildrenType))
            delta = int32_t(rnd(ChildExtender::Top(bar) - m_splitterBarStart));
        else if (sideBySide(m_autoSizeChildrenType))
            delta = int32_t(rnd(ChildExtender::Left(bar) - m_splitterBarStart));
        // The drag ends however the move ends, unless the control went meanwhile.
        struct EndDrag {
            ZephContainer* self;
            Liveness alive;
            ~EndDrag()
            {
                if (alive)
                    self->EndSplitterDrag();
            }
        } end{this, liveness()};
        MoveSplitter(delta, bar);
    } else {
        EndSplitterDrag();
    }
}

// Safe to call without a drag, so setters and the mouse release need not ask first.
// m_paintSuppressed is cleared only when a drag was on, because onPaint uses the same flag for its
// own run and must not lose it.
void ZephContainer::EndSplitterDrag()
{
    PictureBox* bar = m_draggedBar;
    m_draggedBar = nullptr;
    if (m_splitterDragging && bar) {
        SetHollowRegion(bar, false);
        bar->canvas().drawStyle = Canvas::DrawSolid;
        bar->setBackColor(m_backColor);
        m_paintSuppressed = false;
    }
    m_splitterDragging = false;
}

void ZephContainer::MoveSplitter(int32_t delta, PictureBox* bar)
{
    if (m_inMoveSplitter || !bar)
        return;
    FlagScope inMove(m_inMoveSplitter, liveness());
    const QString tag = bar->Tag;
    // "2:0" gives the children 2 and 0 of ContainedControls. An index out of range yields a null
    // pointer, and the move is dropped.
    const int16_t a = leadingNumber(tag);
    const int colon = int(tag.indexOf(u':'));
    const int16_t b = colon >= 0 ? leadingNumber(tag.mid(colon + 1)) : int16_t(0);
    const QList<QWidget*> children = ContainedControls();
    QPointer<QWidget> A = children.value(a);
    QPointer<QWidget> B = children.value(b);
    if (!A || !B)
        return;
    const bool vert = stacked(m_autoSizeChildrenType);
    auto length = [vert](QWidget* w) { return vert ? ChildExtender::Height(w) : ChildExtender::Width(w); };
    auto setLength = [vert](QWidget* w, double v) {
        vert ? ChildExtender::setHeight(w, v) : ChildExtender::setWidth(w, v);
    };
    // Every resize of a child reaches the host's code at once; it may delete
    // either child or this control.
    const Liveness alive = liveness();
    // Checked before and after ProcessEvents: before, because it is a member function and needs a
    // living control; after, because it runs host code.
    auto gone = [&] { return !alive || !A || !B; };
    const double newA = length(A) + delta;
    const double newB = length(B) - delta;
    // Both children must keep more than 1 twip. With lengths of 600 each, a delta of 100 gives 700
    // and 500, while 700 would leave -100 for B; then neither child changes and only the bar is
    // put back.
    if (newA > 1 && newB > 1) {
        if (delta < 0) {
            // The shrinking child goes first and its real change is measured, since it may settle
            // on another size. If A of 600 is asked for 500 but stops at 510, change is -90, and B
            // moves 90 towards A and grows by 90, so the gap stays the same.
            const double noted = length(A);
            setLength(A, newA);
            if (gone() || !ProcessEvents() || gone())
                return;
            const double change = length(A) - noted;
            if (vert)
                ChildExtender::Move(B, ChildExtender::Left(B), ChildExtender::Top(B) + change, ChildExtender::Width(B),
                                    ChildExtender::Height(B) - change);
            else
                ChildExtender::Move(B, ChildExtender::Left(B) + change, ChildExtender::Top(B),
                                    ChildExtender::Width(B) - change, ChildExtender::Height(B));
            if (gone())
                return;
        } else {
            // The mirror case: B shrinks first, is pushed away by what it really lost, and A grows
            // by that amount.
            const double noted = length(B);
            setLength(B, newB);
            if (gone() || !ProcessEvents() || gone())
                return;
            const double change = noted - length(B);
            if (vert)
                ChildExtender::setTop(B, ChildExtender::Top(B) + change);
            else
                ChildExtender::setLeft(B, ChildExtender::Left(B) + change);
            if (gone())
                return;
            if (vert)
                ChildExtender::Move(A, ChildExtender::Left(A), ChildExtender::Top(A), ChildExtender::Width(A),
                                    ChildExtender::Height(A) + change);
            else
                ChildExtender::Move(A, ChildExtender::Left(A), ChildExtender::Top(A), ChildExtender::Width(A) + change,
                                    ChildExtender::Height(A));
            if (gone())
                return;
        }
    }
    // Aligned with A's real end rather than the place where the bar was dropped, which also
    // returns the bar when the move was refused.
    if (vert)
        ChildExtender::setTop(bar, ChildExtender::Top(A) + ChildExtender::Height(A));
    else
        ChildExtender::setLeft(bar, ChildExtender::Left(A) + ChildExtender::Width(A));
}

// Cuts the inside out of the window's region, leaving a thin outline, or restores the full
// rectangle. The region is in window coordinates, so the border is worked out from the window and
// client sizes.
void ZephContainer::SetHollowRegion(QWidget* window, bool hollow)
{
    const nb::Hwnd h = nb::WindowTable::instance().handleOf(window);
    nb::WinRect client;
    nb::WinRect win;
    nb::WindowGeometry::clientRect(h, client);
    nb::WindowGeometry::windowRect(h, win);
    const int w = win.width();
    const int hh = win.height();
    QRegion region(0, 0, w, hh);
    if (hollow) {
        // For a window 100 by 60 with a client area of 96 by 56, bx and by are both 3 and the hole
        // runs from 3,3 to 97,57. Without a border both are 1, so an outline one pixel wide
        // remains.
        const int bx = (w - client.right + 2) / 2;
        const int by = hh + 2 - bx - client.bottom;
        const nb::WinRect inner{bx, by, w - bx, hh - bx};
        region = region.subtracted(QRegion(inner.toQRect()));
    }
    nb::WindowRegion::setWindowRegion(h, region, true);
}

} // namespace zephContainers
