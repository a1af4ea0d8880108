// gallery-container [OUTPUT_DIR]: draws the container control in its frame
// styles, caption fonts and layouts and saves one PNG per scene (default
// folder: ./gallery-container). Runs on the offscreen platform unless
// QT_QPA_PLATFORM says otherwise.
#include "runtime/component/Component.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTextStream>
#include <memory>
#include <vector>

namespace {

const QString kProgId = QStringLiteral("zephContainers.ZephContainer");
constexpr nb::DispId kSplitter = 0x68030004;

// One picture: a form and the controls on it. The controls are declared after the form, so they
// are destroyed first, while their parent widget still exists.
struct Scene {
    QWidget form;
    std::vector<std::unique_ptr<nb::HostedControl>> controls;

    // Creates the control with its properties already parsed from bagText, then places it. The
    // position and size are in twips, so callers multiply pixels by 15. The returned pointer stays
    // good as more controls are added, because the vector holds owning pointers, and ends with the
    // scene.
    nb::HostedControl* add(QWidget* parent, const QString& bagText, int left, int top, int width, int height)
    {
        const nb::PropertyBag bag = nb::PropertyBagText::parse(bagText).bag;
        auto c = nb::ComponentFactory::create(kProgId, parent, &bag);
        c->extender().Move(left, top, width, height);
        controls.push_back(std::move(c));
        return controls.back().get();
    }
    // Puts a coloured label into a container as its child; the parent widget owns it. The position
    // is in pixels here, unlike in add(). The fill has to be switched on for the palette's
    // background to be painted.
    static QWidget* content(QWidget* parent, const QString& text, int left = 0)
    {
        auto* l = new QLabel(text, parent);
        l->setAutoFillBackground(true);
        l->setPalette(QPalette(QColor(0xFF, 0xE0, 0xC0)));
        l->setAlignment(Qt::AlignCenter);
        l->move(left, 0);
        l->show();
        return l;
    }
    // Handling one event can post another, for layout or painting, so several rounds run before
    // the picture is taken. The folder must exist already; false means the PNG could not be
    // written.
    bool save(const QString& dir, const QString& name)
    {
        form.show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return form.grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen while QApplication is constructed, so the variable has to be
    // set before that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery-container");
    QDir().mkpath(out);
    QTextStream err(stderr);

    // Declared outside the scenes, so the registration is in place before the first create() and
    // outlasts every control.
    nb::TemporaryComponentRegistry registry;
    if (!registry.registerLibraries(QCoreApplication::applicationDirPath(), {QStringLiteral("zephcase")})) {
        err << "libzephcase.so not found beside the gallery\n";
        return 1;
    }
    // A picture that cannot be saved is only counted and the next scenes are still drawn; a
    // RuntimeError ends the run.
    int failures = 0;
    try {
        {
            Scene s;
            // Five columns 170 px apart plus a right margin: the last frame starts at 10 + 4 * 170
            // = 690 and is 160 wide, so it ends at 850 of 860.
            s.form.resize(5 * 170 + 10, 130);
            const char* names[] = {"None", "Single", "Raised", "Insert", "Frame"};
            // The loop number is both the borderstyle value and the index of its caption, so the
            // names must stay in the order of the styles.
            for (int style = 0; style <= 4; ++style) {
                auto* c = s.add(&s.form,
                                QStringLiteral("borderstyle = %1\ncaption = \"%2\"\nautosizechildren = -1 'True\n")
                                    .arg(style)
                                    .arg(QString::fromLatin1(names[style])),
                                (10 + style * 170) * 15, 150, 160 * 15, 110 * 15);
                Scene::content(c->widget(), QStringLiteral("child"));
            }
            failures += !s.save(out, QStringLiteral("frame-styles"));
        }
        {
            Scene s;
            s.form.resize(470, 330);
            auto* main = s.add(&s.form, QStringLiteral("autosizechildrentype = 3\nautosizechildren = -1 'True\n"), 0, 0,
                               470 * 15, 330 * 15);
            // The two inner containers are children of the outer one's widget and get only rough
            // sizes; their top positions, 0 and 2000, set which one starts above the other.
            auto* top = s.add(main->widget(),
                              QStringLiteral("borderstyle = 4\ncaption = \"There are 3 unread messages\"\n"
                                             "autosizechildren = -1 'True\n"),
                              0, 0, 1000, 1000);
            auto* bottom = s.add(main->widget(),
                                 QStringLiteral("borderstyle = 4\ncaption = \"Message Content\"\n"
                                                "autosizechildren = -1 'True\n"),
                                 0, 2000, 1000, 1000);
            Scene::content(top->widget(), QStringLiteral("message list"));
            Scene::content(bottom->widget(), QStringLiteral("message text"));
            // This is the same 4950 twips the container was created with, assigned again now that
            // both children are in it.
            main->extender().setHeight(330 * 15);
            failures += !s.save(out, QStringLiteral("new-messages"));
        }
        {
            Scene s;
            s.form.resize(480, 200);
            auto* c = s.add(&s.form,
                            QStringLiteral("borderstyle = 3\ncaption = \"Uneven, splitters on\"\nautosizechildrentype = 2\n"
                                           "autosizechildren = -1 'True\nchildspacing = 90\n"),
                            150, 150, 460 * 15, 180 * 15);
            // The three labels start with unequal widths of 60, 150 and 60 px at x = 0, 100 and
            // 300, which gives the layout uneven children to work on.
            Scene::content(c->widget(), QStringLiteral("A"), 0)->resize(60, 10);
            Scene::content(c->widget(), QStringLiteral("B"), 100)->resize(150, 10);
            Scene::content(c->widget(), QStringLiteral("C"), 300)->resize(60, 10);
            // Set after the three children are in place, not through the property text.
            c->put(kSplitter, true);
            failures += !s.save(out, QStringLiteral("uneven-splitters"));
        }
        {
            Scene s;
            s.form.resize(420, 200);
            QFont big(QStringLiteral("DejaVu Sans"), 16);
            big.setBold(true);
            auto* c = s.add(&s.form,
                            QStringLiteral("borderstyle = 2\ncaption = \"Moveable and sizeable\"\nmoveable = -1 'True\n"
                                           "sizeable = -1 'True\nautosizechildren = -1 'True\n"
                                           "autosizechildrentype = 3\nfontcolor = &HFFFF&\n"),
                            150, 150, 400 * 15, 180 * 15);
            // The font is passed as an object by putRef() once the control exists, while the other
            // properties come from the text.
            c->putRef(0x68030008, QVariant::fromValue(big));
            Scene::content(c->widget(), QStringLiteral("top"));
            // Starts 100 px down, so the two labels differ in their top positions.
            Scene::content(c->widget(), QStringLiteral("bottom"))->move(0, 100);
            failures += !s.save(out, QStringLiteral("caption-font-sizing-frame"));
        }
    } catch (const nb::RuntimeError& e) {
        // Pictures saved before the error stay in the folder.
        err << "error " << e.Number << ": " << e.Description << "\n";
        return 1;
    }
    err << "gallery written to " << QDir(out).absolutePath() << "\n";
    // The closing message is printed even if some saves failed; the exit code tells the
    // difference.
    return failures ? 1 : 0;
}
