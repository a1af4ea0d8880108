/*
 * Builds a shown form with one container on a recording site, for the container tests to drive.
 * The site's callbacks append to notices and events, then pass the event on to onEvent, through
 * which a test plays the host. A test calls make before child, because child parents its widget to
 * the container in c.
 */
#pragma once
#include "controls/container/ChildExtender.h"
#include "controls/container/ZephContainer.h"
#include "runtime/component/ControlSite.h"
#include "runtime/component/PropertyBag.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A form holding one container, with the site's notices and events recorded.
class ContainerFixture : public ::testing::Test {
protected:
    void make(const nb::PropertyBag* bag = nullptr, bool userMode = true, QSize px = QSize(400, 200))
    {
        // A second make in one test deletes the earlier form together with its container and
        // children.
        form = std::make_unique<QWidget>();
        form->resize(px.width() + 40, px.height() + 40);
        site.setAmbientUserMode(userMode);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(9);
        site.setAmbientFont(f);
        site.onPropertyChanged = [this](const QString& n) { notices.append(n); };
        site.onEvent = [this](nb::DispId, const QString& n, QVariantList& args) {
            events.append(n);
            if (onEvent)
                onEvent(n, args);
        };
        c = new zephContainers::ZephContainer(form.get());
        c->setSite(&site);
        if (bag)
            c->ReadProperties(*bag);
        else
            c->InitProperties();
        c->setGeometry(0, 0, px.width(), px.height());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        QCoreApplication::processEvents();
        // Loading and showing may raise notices and events of their own; a test should see only
        // what it causes itself.
        notices.clear();
        events.clear();
    }
    QWidget* child(double left, double top, double width, double height)
    {
        auto* w = new QWidget(c);
        zephContainers::ChildExtender::Move(w, left, top, width, height);
        // Qt keeps a widget added to a visible parent hidden until it is shown, and the run-time
        // layout skips hidden children.
        w->show();
        return w;
    }
    void TearDown() override
    {
        form.reset();
    }

    nb::ControlSite site;
    std::unique_ptr<QWidget> form;
    zephContainers::ZephContainer* c = nullptr;
    QStringList notices;
    QStringList events;
    std::function<void(const QString&, QVariantList&)> onEvent;
};
