/*
 * Checks how a component class gets from a plugin library into a registry file, is found again by
 * class id or ProgId, and becomes a live control on a form. Each test works under its own
 * TemporaryComponentRegistry, which has to exist before the static ComponentRegistry,
 * LibraryRegistration and ComponentFactory calls, since these then work on its file. The plain
 * tests cover registering and unregistering; the fixture tests register the sample library first
 * and then create, load, save and destroy its control. NB_PLUGIN_DIR must name the folder that
 * holds that library.
 */
#include "runtime/component/ClassFactory.h"
#include "runtime/component/ComponentFactory.h"
#include "runtime/component/ComponentLibrary.h"
#include "runtime/component/ComponentRegistry.h"
#include "runtime/component/Control.h"
#include "runtime/component/LibraryRegistration.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/values/RuntimeError.h"
#include "tests/support/NotARegularFile.h"
#include <QDir>
#include <QSettings>
#include <QWidget>
#include <gtest/gtest.h>

using nb::ComponentRegistry;

namespace {

// Class id, ProgId and member ids have to agree with what the sample library itself registers and
// answers to.
const QUuid SampleClass(QStringLiteral("{5e0c2a4e-9d1b-4c57-8a43-2f6f0e3b9a11}"));
const QString SampleProgId = QStringLiteral("SampleLib.SampleControl");
constexpr nb::DispId ValueId = 1;
constexpr nb::DispId BumpId = 2;

// Registration takes the bare name "nbsamplecontrol", while opening, unregistering and
// isRegistered take this full path with "lib" and ".so".
QString sampleLibrary()
{
    return QDir(qEnvironmentVariable("NB_PLUGIN_DIR")).filePath(QStringLiteral("libnbsamplecontrol.so"));
}

} // namespace

TEST(ComponentRegistry, RegisteringTwiceIsHarmlessAndUnregisteringRemovesTheEntries)
{
    nb::TemporaryComponentRegistry reg;
    ASSERT_TRUE(reg.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {QStringLiteral("nbsamplecontrol")}));
    ASSERT_TRUE(reg.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {QStringLiteral("nbsamplecontrol")}));
    ASSERT_EQ(ComponentRegistry::classes().size(), 1);
    const auto entry = ComponentRegistry::findClass(SampleClass);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->progId, SampleProgId);
    // The entry holds the canonical path, so a plugin folder reached through a link would not
    // compare equal to the plain sampleLibrary() path.
    EXPECT_EQ(entry->libraryPath, QFileInfo(sampleLibrary()).canonicalFilePath());
    // A ProgId is found whatever its case: it was registered as "SampleLib.SampleControl".
    EXPECT_EQ(ComponentRegistry::classIdOf(QStringLiteral("samplelib.samplecontrol")), SampleClass);

    EXPECT_EQ(nb::LibraryRegistration::unregisterLibrary(sampleLibrary()), nb::HResults::Ok);
    EXPECT_FALSE(ComponentRegistry::findClass(SampleClass));
    EXPECT_FALSE(ComponentRegistry::classIdOf(SampleProgId));
}

// A FIFO as Components.conf kept start-up waiting for ever (QSettings opens
// it). Anything there but a regular file is an empty registry that takes no
// registration, is not replaced, and is never waited on.
TEST(ComponentRegistry, ARegistryThatIsNotAFileIsNotWaitedOnNorReplaced)
{
    nb::TemporaryComponentRegistry reg;
    const QString file = reg.file();
    for (const nbtest::NotARegularFile& kind : nbtest::notRegularFiles()) {
        SCOPED_TRACE(kind.name);
        // Clears what the previous kind left: remove() takes files, FIFOs and links, rmdir() an
        // empty folder, and the call that does not fit simply fails. The parent folder is made
        // here because nothing has been registered yet.
        QFile::remove(file);
        QDir().rmdir(file);
        QDir().mkpath(QFileInfo(file).absolutePath());
        ASSERT_TRUE(kind.make(file));
        const mode_t before = nbtest::kindAt(file);
        // Start values that the checks below reject, so results that were never assigned cannot
        // pass.
        bool registered = true;
        bool found = true;
        qsizetype listed = -1;
        EXPECT_TRUE(nbtest::returnsWithoutWaiting([&] {
            registered = reg.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {QStringLiteral("nbsamplecontrol")});
            found = ComponentRegistry::findClass(SampleClass).has_value() || ComponentRegistry::classIdOf(SampleProgId).has_value();
            listed = ComponentRegistry::classes().size();
        }, {file}));
        EXPECT_FALSE(registered);
        EXPECT_FALSE(found);
        EXPECT_EQ(listed, 0);
        EXPECT_EQ(nbtest::kindAt(file), before) << "replaced";
    }
}

TEST(ComponentRegistry, UnregisteringLeavesAnotherLibrarysRegistrationOfTheClass)
{
    nb::TemporaryComponentRegistry reg;
    // Same class id and ProgId as the sample, but another library path. Unregistering the sample
    // library must compare the path too, or it would remove this entry.
    ComponentRegistry::ClassEntry other{SampleClass, SampleProgId, QStringLiteral("Other"),
                                        QStringLiteral("/opt/elsewhere/libother.so"), QUuid(), QStringLiteral("1.0")};
    ASSERT_TRUE(ComponentRegistry::registerClass(other));
    ComponentRegistry::ClassEntry unrelated{QUuid::createUuid(), QStringLiteral("Other.Thing"), QStringLiteral("Thing"),
                                            QStringLiteral("/opt/elsewhere/libthing.so"), QUuid(), QString()};
    ASSERT_TRUE(ComponentRegistry::registerClass(unrelated));

    EXPECT_EQ(nb::LibraryRegistration::unregisterLibrary(sampleLibrary()), nb::HResults::Ok);
    ASSERT_TRUE(ComponentRegistry::findClass(SampleClass));
    EXPECT_EQ(ComponentRegistry::findClass(SampleClass)->libraryPath, QStringLiteral("/opt/elsewhere/libother.so"));
    EXPECT_TRUE(ComponentRegistry::classIdOf(QStringLiteral("Other.Thing")));
}

TEST(ComponentRegistry, TheProgramRegistersOnlyWhatIsNotRegisteredYet)
{
    nb::TemporaryComponentRegistry reg;
    const QString dir = qEnvironmentVariable("NB_PLUGIN_DIR");
    // The count is 1 of 2 names: a library that is not there is left out without failing the rest.
    EXPECT_EQ(nb::LibraryRegistration::registerBeside(dir, {QStringLiteral("nbsamplecontrol"), QStringLiteral("absent")}), 1);
    ASSERT_TRUE(nb::LibraryRegistration::isRegistered(sampleLibrary()));
    // Mark the entry: a second start must not write it again.
    {
        // The inner block matters: QSettings writes its changes at the latest when destroyed, so
        // the mark is in the file before the second start reads it. The id is upper-cased because
        // QUuid gives lower case and INI keys are case-sensitive here; another case would add a
        // second entry instead of marking this one.
        QSettings s(reg.file(), QSettings::IniFormat);
        s.setValue(QStringLiteral("Classes/") + SampleClass.toString(QUuid::WithBraces).toUpper() +
                       QStringLiteral("/Name"),
                   QStringLiteral("marked"));
    }
    // Still 1, so a library already registered counts as well; only the surviving mark shows that
    // nothing was written again.
    EXPECT_EQ(nb::LibraryRegistration::registerBeside(dir, {QStringLiteral("nbsamplecontrol")}), 1);
    EXPECT_EQ(ComponentRegistry::findClass(SampleClass)->name, QStringLiteral("marked"));
}

class ComponentCreation : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(reg.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {QStringLiteral("nbsamplecontrol")}));
        form.resize(400, 300);
    }
    // Declared before form, so it is destroyed after it: controls still on the form go while their
    // registry exists.
    nb::TemporaryComponentRegistry reg;
    QWidget form;
};

TEST_F(ComponentCreation, ACreatedControlReadsItsStoredBagAndExtent)
{
    nb::PropertyBag bag;
    // An inch is 2540 units, so 2646 * 96 / 2540 = 100.006, which gives 100 px, and 1323 gives 50
    // px. The keys are lower case on purpose: the control finds them although it saves "_ExtentX".
    bag.set(QStringLiteral("_extentx"), QVariant::fromValue<qint32>(2646)); // 100 px at 96 dpi
    bag.set(QStringLiteral("_extenty"), QVariant::fromValue<qint32>(1323)); // 50 px
    bag.set(QStringLiteral("value"), QVariant::fromValue<qint16>(42));
    auto c = nb::ComponentFactory::create(SampleClass, &form, &bag);
    ASSERT_TRUE(c && c->control());
    EXPECT_EQ(c->widget()->parentWidget(), &form);
    EXPECT_EQ(c->get(ValueId).toInt(), 42);
    EXPECT_EQ(c->widget()->size(), QSize(100, 50));
    // Loading stored state is not a change, so a freshly read control must not ask to be saved.
    EXPECT_FALSE(c->site().isDirty());

    const nb::PropertyBag saved = c->save();
    EXPECT_EQ(saved.names(), (QStringList{"_ExtentX", "_ExtentY", "Value"}));
    EXPECT_EQ(saved.readInt32(QStringLiteral("_extentx"), 0), 2646);
}

TEST_F(ComponentCreation, WithoutStoredStateTheControlStartsAsANewInstanceByProgId)
{
    auto c = nb::ComponentFactory::create(SampleProgId, &form);
    EXPECT_EQ(c->get(ValueId).toInt(), 7);
}

TEST_F(ComponentCreation, ChangeNoticesAndByReferenceEventsReachTheHost)
{
    auto c = nb::ComponentFactory::create(SampleClass, &form);
    QStringList changed;
    c->site().onPropertyChanged = [&](const QString& name) { changed << name; };
    // The arguments come by reference, and the control takes back what the handler leaves in them:
    // the 5 put below goes out with the event and returns as 50.
    c->site().onEvent = [](nb::DispId id, const QString& name, QVariantList& args) {
        EXPECT_EQ(id, 1);
        EXPECT_EQ(name, QStringLiteral("Changed"));
        args[0] = QVariant(args[0].toInt() * 10);
    };
    c->put(ValueId, 5);
    // Checked before the call, so the single notice is the one from put().
    EXPECT_EQ(changed, QStringList{QStringLiteral("Value")});
    EXPECT_TRUE(c->site().isDirty());
    c->call(BumpId);
    EXPECT_EQ(c->get(ValueId).toInt(), 50);
}

TEST_F(ComponentCreation, TheLibraryCanUnloadOnlyWhenNoInstanceLives)
{
    nb::ComponentLibrary* lib = nb::ComponentLibrary::open(sampleLibrary());
    ASSERT_TRUE(lib);
    auto a = nb::ComponentFactory::create(SampleClass, &form);
    {
        QWidget other;
        // Declared after its parent, so the handle goes first at the end of the block. The library
        // stays in use even then, because a still lives.
        auto b = nb::ComponentFactory::create(SampleClass, &other);
        EXPECT_EQ(lib->DllCanUnloadNow(), nb::HResults::False);
    }
    EXPECT_EQ(lib->DllCanUnloadNow(), nb::HResults::False);
    a.reset();
    EXPECT_EQ(lib->DllCanUnloadNow(), nb::HResults::Ok);

    // The form going first takes its control with it; the handle notices.
    auto* form2 = new QWidget;
    auto c = nb::ComponentFactory::create(SampleClass, form2);
    delete form2;
    EXPECT_EQ(c->control(), nullptr);
    EXPECT_EQ(lib->DllCanUnloadNow(), nb::HResults::Ok);
    // With its control gone the handle throws instead of reaching into a deleted object.
    EXPECT_THROW(c->get(ValueId), nb::RuntimeError);
}

TEST_F(ComponentCreation, FailuresAreNumberedErrors)
{
    try {
        nb::ComponentFactory::create(QUuid::createUuid(), &form);
        ADD_FAILURE() << "created an unregistered class";
    } catch (const nb::RuntimeError& e) {
        EXPECT_EQ(e.Number, 429);
    }
    // A non-null start value, never dereferenced, shows that a failed request sets the pointer to
    // null and does not just leave it alone.
    nb::ClassFactory* factory = reinterpret_cast<nb::ClassFactory*>(1);
    const QUuid unknown = QUuid::createUuid();
    EXPECT_EQ(nb::ComponentLibrary::open(sampleLibrary())->DllGetClassObject(unknown, &factory),
              nb::HResults::ClassNotAvailable);
    EXPECT_EQ(factory, nullptr);

    // A class whose library file is gone.
    ComponentRegistry::registerClass({unknown, QStringLiteral("Gone.Thing"), QStringLiteral("Gone"),
                                      QStringLiteral("/nonexistent/libgone.so"), QUuid(), QString()});
    EXPECT_THROW(nb::ComponentFactory::create(unknown, &form), nb::RuntimeError);

    // A bad stored value ends the read with its error and leaves no instance.
    nb::PropertyBag bad;
    bad.set(QStringLiteral("Value"), QStringLiteral("not a number"));
    // No handle comes back from the failed create, so a half-built control could only be noticed
    // as a child left on the form. The count before and after must match.
    const int before = form.findChildren<nb::Control*>().size();
    try {
        nb::ComponentFactory::create(SampleClass, &form, &bad);
        ADD_FAILURE() << "read a bad value";
    } catch (const nb::RuntimeError& e) {
        EXPECT_EQ(e.Number, nb::RuntimeError::TypeMismatch);
    }
    EXPECT_EQ(form.findChildren<nb::Control*>().size(), before);
}
