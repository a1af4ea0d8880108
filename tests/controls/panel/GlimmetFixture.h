#pragma once
#include "controls/panel/Glimmet.h"
#include "runtime/component/ControlSite.h"
#include "runtime/values/Twips.h"
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QResizeEvent>
#include <QStringList>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

// A form with one panel on it, its change notices recorded.
class GlimmetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_DOUBLE_EQ(nb::Twips::perPixelX(), 15.0) << "the cases assume 96 dpi";
        form.resize(400, 300);
        site.onPropertyChanged = [this](const QString& name) { notices << name; };
        panel = new Glimmet(&form);
        panel->setSite(&site);
    }

    void newInstance()
    {
        panel->InitProperties();
        form.show();
    }

    // Resizes the panel and runs its resize handling at once.
    void resizeTwips(int w, int h)
    {
        panel->resize(nb::Twips::toPixelsX(w), nb::Twips::toPixelsY(h));
        QResizeEvent ev(panel->size(), panel->size());
        QCoreApplication::sendEvent(panel, &ev);
    }

    QWidget form;
    nb::ControlSite site;
    Glimmet* panel = nullptr;
    QStringList notices;
};
