#include "controls/container/ChildExtender.h"
#include "controls/container/PictureBox.h"
#include "controls/container/ZephContainer.h"
#include "runtime/component/ControlSite.h"

#include <QPointer>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace zephContainers;
using X = zephContainers::ChildExtender;

namespace {

// Which inner container's event unloads the form, and what the outer one is
// doing when it comes.
struct NestedCase {
    const char* name;
    const char* unloadOn; // the event of the inner container whose handler deletes the outer one
    int inner;            // 0 the first (top) inner container, 1 the second
    bool bySplitter;      // the outer container's splitter moves instead of its size changing
};

} // namespace

// The new-messages window's shape: an outer container stacking two captioned
// containers, each filled by one child. Every site records the events of its
// own container.
class NestedContainers : public ::testing::TestWithParam<NestedCase> {
protected:
    void SetUp() override
    {
        form = std::make_unique<QWidget>();
        form->resize(440, 440);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(9);
        for (nb::ControlSite* s : {&outerSite, &innerSites[0], &innerSites[1]})
            s->setAmbientFont(f);
        outer = new ZephContainer(form.get());
        outer->setSite(&outerSite);
        outer->InitProperties();
        outer->setGeometry(0, 0, 400, 400);
        outer->setBorderWidth(0);
        outer->setAutoSizeChildrenType(asUnevenVert);
        outer->setSplitter(true);
        for (int i = 0; i < 2; ++i) {
            const int index = i;
            innerSites[i].onEvent = [this, index](nb::DispId, const QString& name, QVariantList&) {
                if (index == unloadIn && name == unloadOn && outer) {
                    ++unloads;
                    // The pane whose event this is stays, on the form: Qt
                    // itself still works on that window when its resize
                    // returns. The outer container and the other pane go.
                    inner[index]->setParent(form.get());
                    ZephContainer* doomed = outer;
                    outer = nullptr;
                    delete doomed;
                }
            };
            inner[i] = new ZephContainer(outer);
            inner[i]->setSite(&innerSites[i]);
            inner[i]->InitProperties();
            X::Move(inner[i], 0, i * 3000, 6000, 2900);
            inner[i]->setBorderStyle(Frame);
            inner[i]->setCaption(i == 0 ? QStringLiteral("Messages") : QStringLiteral("Message Content"));
            (new QWidget(inner[i]))->show();
            inner[i]->setAutoSizeChildren(true);
            inner[i]->show();
        }
        outer->setAutoSizeChildren(true);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        form.reset();
    }

    nb::ControlSite outerSite;
    nb::ControlSite innerSites[2];
    std::unique_ptr<QWidget> form;
    ZephContainer* outer = nullptr;
    ZephContainer* inner[2] = {nullptr, nullptr};
    int unloadIn = -1;
    QString unloadOn;
    int unloads = 0;
};

// A host's handler of an inner container's event deletes the outer
// container in the middle of the outer one's layout or splitter move: the
// outer container touches nothing of itself or of its children afterwards
// (the sanitizer build reports any use after the free).
TEST_P(NestedContainers, DeletingTheOuterContainerInAnInnerOnesEventEndsItsLayout)
{
    const NestedCase& tc = GetParam();
    QPointer<ZephContainer> target(outer);
    QPointer<ZephContainer> kept(inner[tc.inner]);
    PictureBox* bar = outer->splitterBars().value(0);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    if (tc.bySplitter) {
        unloadIn = tc.inner;
        unloadOn = QString::fromLatin1(tc.unloadOn);
        // Up, so the first pane shrinks first; down, the second does.
        const int dy = tc.inner == 0 ? -20 : 20;
        QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 1));
        QTest::mouseMove(bar, QPoint(5, 1 + dy));
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, QPoint(5, 1 + dy));
    } else {
        // Both panes out of place while the outer container leaves them be,
        // then its layout puts them back.
        outer->setAutoSizeChildren(false);
        X::Move(inner[0], 100, 100, 5000, 2000);
        X::Move(inner[1], 200, 3300, 4000, 1500);
        QCoreApplication::processEvents();
        unloadIn = tc.inner;
        unloadOn = QString::fromLatin1(tc.unloadOn);
        outer->setAutoSizeChildren(true);
    }
    if (target)
        QTest::qWait(50);
    EXPECT_FALSE(target) << tc.name << ": the host deleted the outer container";
    EXPECT_TRUE(kept) << tc.name;
    EXPECT_EQ(unloads, 1) << tc.name;
}

INSTANTIATE_TEST_SUITE_P(
    Events, NestedContainers,
    ::testing::Values(NestedCase{"resize of the first", "Resize", 0, false},
                      NestedCase{"resize of the second", "Resize", 1, false},
                      NestedCase{"paint of the first", "Paint", 0, false},
                      NestedCase{"paint of the second", "Paint", 1, false},
                      NestedCase{"resize of the first by the splitter", "Resize", 0, true},
                      NestedCase{"resize of the second by the splitter", "Resize", 1, true},
                      NestedCase{"paint of the first by the splitter", "Paint", 0, true},
                      NestedCase{"paint of the second by the splitter", "Paint", 1, true}),
    [](const ::testing::TestParamInfo<NestedCase>& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ')
                ch = '_';
        return n;
    });
