// The library as a host sees it: registered into a fresh registry, created by
// class ID from a stored bag, reached only through dispatch numbers.
#include "controls/panel/GlimmetDispId.h"
#include "controls/panel/GlimmetIds.h"
#include "runtime/component/ComponentFactory.h"
#include "runtime/component/ComponentLibrary.h"
#include "runtime/component/ComponentRegistry.h"
#include "runtime/component/LibraryRegistration.h"
#include "runtime/component/PropertyBagText.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include <QDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Read from the environment at each call, so whatever starts the tests must set NB_PLUGIN_DIR to
// the directory that holds the built library.
QString pluginDir() { return qEnvironmentVariable("NB_PLUGIN_DIR"); }
QString libraryFile() { return QDir(pluginDir()).filePath(QStringLiteral("libglimmet.so")); }

} // namespace

TEST(GlimmetLibrary, RegistersItsClassAndProgIdAndUnregistersThemAgain)
{
    nb::TemporaryComponentRegistry reg;
    ASSERT_TRUE(reg.registerLibraries(pluginDir(), {QStringLiteral("glimmet")}));
    const auto entry = nb::ComponentRegistry::findClass(GlimmetIds::classId());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->progId, QStringLiteral("GlimmetControl.Glimmet"));
    // canonicalFilePath resolves symbolic links and gives an empty string for a file that does not
    // exist, so the entry must hold the resolved path even when the plugin directory is reached
    // through a link.
    EXPECT_EQ(entry->libraryPath, QFileInfo(libraryFile()).canonicalFilePath());
    EXPECT_EQ(entry->typeLibId, GlimmetIds::typeLibId());
    EXPECT_EQ(nb::ComponentRegistry::classIdOf(QStringLiteral("GlimmetControl.Glimmet")), GlimmetIds::classId());

    EXPECT_EQ(nb::LibraryRegistration::unregisterLibrary(libraryFile()), nb::HResults::Ok);
    EXPECT_TRUE(nb::ComponentRegistry::classes().isEmpty());
}

TEST(GlimmetLibrary, AHostCreatesAnEtchedPanelFromAStoredBagByClassId)
{
    nb::TemporaryComponentRegistry reg;
    EXPECT_EQ(nb::LibraryRegistration::registerBeside(pluginDir(), {QStringLiteral("glimmet")}), 1);
    // The bag is written with lower-case names while the control saves "BorderStyle" and the like,
    // so this also shows that reading ignores case.
    const auto parsed = nb::PropertyBagText::parse(QStringLiteral(
        "_extentx = 4763\n_extenty = 1323\nborderstyle = 6\ncaption = \"POP3 Server Setup\"\ntextalignment = 4\n"));
    ASSERT_TRUE(parsed.ok);

    QWidget form;
    form.resize(300, 200);
    auto panel = nb::ComponentFactory::create(GlimmetIds::classId(), &form, &parsed.bag);
    ASSERT_TRUE(panel && panel->widget());
    form.show();
    // The extents are hundredths of a millimetre taken at 96 dots per inch: 4763 * 96 / 2540 is
    // 180.02 and 1323 * 96 / 2540 is 50.003, hence 180 x 50.
    EXPECT_EQ(panel->widget()->size(), QSize(180, 50)); // the stored extent
    EXPECT_EQ(panel->get(GlimmetDispId::BorderStyle).toInt(), 6);
    EXPECT_EQ(panel->get(GlimmetDispId::Caption).toString(), QStringLiteral("POP3 Server Setup"));
    // The bag has no Text, and that reads as empty, not as the "Glimmet" that an instance created
    // without a bag starts with.
    EXPECT_EQ(panel->get(GlimmetDispId::Text).toString(), QString());
    EXPECT_EQ(panel->get(GlimmetDispId::FloodType).toInt(), 0);
    EXPECT_FALSE(panel->site().isDirty());

    // The program's only run-time uses: Enabled on a group frame, z-order on the pages.
    QStringList changed;
    // Hooked up only after creation, so the list holds what the later puts report and nothing from
    // loading.
    panel->site().onPropertyChanged = [&](const QString& n) { changed << n; };
    panel->put(GlimmetDispId::Enabled, false);
    EXPECT_FALSE(panel->widget()->isEnabled());
    EXPECT_EQ(changed, QStringList{QStringLiteral("Enabled")});
    panel->extender().ZOrder(0);
    EXPECT_EQ(form.children().last(), panel->widget());

    // The etched line runs 5 px down because of the caption.
    const QImage img = panel->widget()->grab().toImage();
    const QPalette pal = panel->widget()->palette();
    EXPECT_EQ(img.pixel(170, 5), pal.color(QPalette::Active, QPalette::Dark).rgb());
    EXPECT_EQ(img.pixel(170, 6), pal.color(QPalette::Active, QPalette::Light).rgb());

    const nb::PropertyBag saved = panel->save();
    // Enabled is written because it was switched off above. Text and FloodType still equal what a
    // bag without them would give and are left out.
    EXPECT_EQ(saved.names(), (QStringList{"_ExtentX", "_ExtentY", "Enabled", "BorderStyle", "Caption", "TextAlignment"}));
}

TEST(GlimmetLibrary, TheLibraryTellsWhenNoInstanceLives)
{
    nb::TemporaryComponentRegistry reg;
    ASSERT_TRUE(reg.registerLibraries(pluginDir(), {QStringLiteral("glimmet")}));
    nb::ComponentLibrary* lib = nb::ComponentLibrary::open(libraryFile());
    ASSERT_TRUE(lib);
    {
        // The inner block ends the lives of panel and form before the library is asked a second
        // time.
        QWidget form;
        auto a = nb::ComponentFactory::create(QStringLiteral("GlimmetControl.Glimmet"), &form);
        EXPECT_EQ(a->get(GlimmetDispId::Text).toString(), QStringLiteral("Glimmet"));
        // By COM convention both answers are success codes, False for "still in use" and Ok for
        // "may be unloaded", so the exact value has to be compared.
        EXPECT_EQ(lib->DllCanUnloadNow(), nb::HResults::False);
        // The form unloads first and takes its panel with it.
    }
    EXPECT_EQ(lib->DllCanUnloadNow(), nb::HResults::Ok);
}
