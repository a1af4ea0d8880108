/*
 * Supplies the program's pictures from its compiled-in resources. Each name goes through path(),
 * which registers the resources first; the logo and splash are drawn from SVG at a fixed size, the
 * others returned as icons.
 */
#include "app/program/ProgramIcons.h"

#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

// Resources of a static library are only linked in when referenced.
static void initIconResources()
{
    static const bool done = [] {
        // Q_INIT_RESOURCE cannot be used inside a namespace, so this function stays outside the
        // one below.
        Q_INIT_RESOURCE(nb_icons);
        return true;
    }();
    (void)done;
}

namespace {
QPixmap render(const QString& file, QSize size)
{
    QSvgRenderer r(ProgramIcons::path(file));
    QPixmap pm(size);
    // A new pixmap has undefined content, so it is cleared before painting.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    r.render(&p);
    return pm;
}
} // namespace

QString ProgramIcons::path(const QString& file)
{
    initIconResources();
    return QStringLiteral(":/nimbrelle/icons/") + file;
}

QIcon ProgramIcons::tray(int index)
{
    static const char* const files[] = {"tray-idle.svg", "tray-checking.svg", "tray-newmail.svg", "tray-online.svg",
                                        "tray-offline.svg"};
    // The bound must follow the list above; other indexes give a null icon.
    if (index < 0 || index > 4)
        return {};
    return QIcon(path(QString::fromLatin1(files[index])));
}

QIcon ProgramIcons::menu(const QString& key)
{
    return QIcon(path(QStringLiteral("menu-%1.svg").arg(key.toLower())));
}

QIcon ProgramIcons::window()
{
    return tray(0);
}

QPixmap ProgramIcons::logo()
{
    return render(QStringLiteral("about-logo.svg"), QSize(128, 47));
}

QPixmap ProgramIcons::splash()
{
    return render(QStringLiteral("splash.svg"), QSize(310, 150));
}
