#include "app/character/WindowPosition.h"

#include "app/settings/ProgramSettings.h"
#include "app/windows/WindowPlacement.h"
#include "runtime/values/NumberText.h"
#include "runtime/values/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace {

const QString Setup = QStringLiteral("Setup");

int readTwips(const QString& key, int def)
{
    const auto v = nb::NumberText::parse(ProgramSettings::ReadSetting(Setup, key, QString::number(def)));
    // The test comes before the cast, because converting NaN or a number beyond int's range to int
    // is undefined in C++.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > 1.0e7)
        return def;
    return static_cast<int>(std::nearbyint(*v));
}

bool onSomeScreen(const QPoint& p)
{
    for (const QScreen* s : QGuiApplication::screens())
        if (s->geometry().contains(p))
            return true;
    return false;
}

} // namespace

void WindowPosition::apply(QWidget* window, const QString& leftKey, const QString& topKey, int defaultLeft,
                           int defaultTop)
{
    QPoint p(nb::Twips::toPixelsX(readTwips(leftKey, defaultLeft)),
             nb::Twips::toPixelsY(readTwips(topKey, defaultTop)));
    // A corner on no screen (a screen since removed): the window comes back
    // whole onto the nearest one.
    if (!onSomeScreen(p))
        p = WindowPlacement::intoNearestScreen(QRect(p, window->frameGeometry().size())).topLeft();
    window->move(p);
}

void WindowPosition::store(const QWidget* window, const QString& leftKey, const QString& topKey)
{
    const QPoint p = window->pos();
    ProgramSettings::WriteSetting(Setup, leftKey, QString::number(std::lround(nb::Twips::fromPixelsX(p.x()))));
    ProgramSettings::WriteSetting(Setup, topKey, QString::number(std::lround(nb::Twips::fromPixelsY(p.y()))));
}
