// Shows Glimmet panels in every border style, text position, fill and the
// meter, created the way the program creates them: by ProgID through the
// component registry, set through the dispatch interface. The library beside
// this program is registered into a temporary registry, so the user's own
// registry stays untouched.
//
//   nimbrelle-gallery-panel [--save FILE.png]
#include "runtime/component/ComponentFactory.h"
#include "runtime/component/HostedControl.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/values/RuntimeError.h"
#include "runtime/values/Twips.h"
#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Owns the panels placed on a page it does not own. The page must outlive it, which main() ensures
// by declaring the page first.
class Gallery {
public:
    explicit Gallery(QWidget* page) : m_page(page) {}

    // Takes pixels and converts them to the twips that Move() expects, dropping any fraction: at
    // 15 twips per pixel, x = 210 becomes 3150. The reference stays valid when later panels make
    // the vector grow, because the vector holds pointers.
    nb::HostedControl& add(int x, int y, int w, int h)
    {
        m_panels.push_back(nb::ComponentFactory::create(QStringLiteral("GlimmetControl.Glimmet"), m_page));
        nb::HostedControl& p = *m_panels.back();
        const double tx = nb::Twips::perPixelX(), ty = nb::Twips::perPixelY();
        p.extender().Move(int(x * tx), int(y * ty), int(w * tx), int(h * ty));
        return p;
    }

    // Looks the property's id up by name on each call, then assigns through that id.
    static void set(nb::HostedControl& p, const char* name, const QVariant& v)
    {
        p.put(p.idOfName(QString::fromLatin1(name)), v);
    }

private:
    QWidget* m_page;
    std::vector<std::unique_ptr<nb::HostedControl>> m_panels;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    const QCommandLineOption save(QStringLiteral("save"), QStringLiteral("Write a picture and exit."),
                                  QStringLiteral("file"));
    args.addOption(save);
    // Ends the program itself on --help or an unknown option, before anything is registered or
    // drawn.
    args.process(app);

    // Declared before the gallery, so it is destroyed after the panels created through it.
    nb::TemporaryComponentRegistry registry;
    if (!registry.registerLibraries(QCoreApplication::applicationDirPath(), {QStringLiteral("glimmet")})) {
        std::fprintf(stderr, "libglimmet.so beside this program could not be registered\n");
        return 1;
    }

    QWidget page;
    page.setWindowTitle(QStringLiteral("Glimmet gallery"));
    page.resize(830, 560);
    Gallery g(&page);
    try {
        const char* styles[] = {"No Border",  "Single",      "Thin Raised", "Thick Raised",
                                "Thin Inset", "Thick Inset", "Etched",      "Bump"};
        // One row per border style, 60 px apart, with the style number also picking its name. The
        // left panel carries the name as Text, the right one as Caption.
        for (int s = 0; s < 8; ++s) {
            auto& plain = g.add(10, 10 + s * 60, 190, 50);
            Gallery::set(plain, "BorderStyle", s);
            Gallery::set(plain, "Text", QString::fromLatin1(styles[s]));
            auto& captioned = g.add(210, 10 + s * 60, 190, 50);
            Gallery::set(captioned, "BorderStyle", s);
            Gallery::set(captioned, "Caption", QString::fromLatin1(styles[s]));
            // Text is emptied so that the caption is the only wording on this panel.
            Gallery::set(captioned, "Text", QString());
        }
        const char* positions[] = {"LeftTop",      "LeftMiddle", "LeftBottom",  "CenterTop",  "CenterMiddle",
                                   "CenterBottom", "RightTop",   "RightMiddle", "RightBottom"};
        for (int a = 0; a < 9; ++a) {
            // Fills the grid column by column, matching the order of the names: a = 5
            // (CenterBottom) gives column 1, row 2, so x = 548 and y = 160.
            auto& p = g.add(410 + (a / 3) * 138, 10 + (a % 3) * 75, 133, 70);
            Gallery::set(p, "BorderStyle", 5);
            Gallery::set(p, "TextAlignment", a);
            Gallery::set(p, "Text", QString::fromLatin1(positions[a]));
        }
        for (int f = 1; f <= 4; ++f) {
            // Two per row, counted from 1: f = 3 lands at x = 410, y = 300 with 60 percent.
            auto& p = g.add(410 + ((f - 1) % 2) * 210, 240 + ((f - 1) / 2) * 60, 205, 50);
            Gallery::set(p, "BorderStyle", 4);
            Gallery::set(p, "FloodShowPct", true);
            Gallery::set(p, "FloodType", f);
            Gallery::set(p, "FloodPercent", f * 20);
        }
        for (int m = 0; m < 4; ++m) {
            auto& p = g.add(410 + (m % 2) * 210, 370 + (m / 2) * 60, 205, 50);
            Gallery::set(p, "BorderStyle", 5);
            Gallery::set(p, "FloodType", 5);
            // Gives 1, 34, 67 and 100 percent, so both a nearly empty and a full meter are shown.
            Gallery::set(p, "FloodPercent", m * 33 + 1);
            // All three bytes are equal, so this grey is the same whether red or blue comes first.
            Gallery::set(p, "FloodBackColor", 0x808080);
        }
        // The last row ends at y = 545 and its right panel at x = 825, just inside the 830 by 560
        // page; enlarge the page before adding more.
        auto& date = g.add(410, 495, 205, 50);
        Gallery::set(date, "TextType", 1);
        Gallery::set(date, "Caption", QStringLiteral("Current Date"));
        auto& time = g.add(620, 495, 205, 50);
        Gallery::set(time, "TextType", 2);
        Gallery::set(time, "Caption", QStringLiteral("Current Time"));
    } catch (const nb::RuntimeError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    page.show();

    if (args.isSet(save)) {
        // The timer fires once exec() is running, which matters because exit() has no effect
        // before the event loop starts. The lambda's references to main()'s locals hold, since
        // exec() returns before they go. Without the option, the window stays open until the user
        // closes it.
        QTimer::singleShot(0, [&] {
            const bool ok = page.grab().save(args.value(save));
            QCoreApplication::exit(ok ? 0 : 1);
        });
    }
    return app.exec();
}
