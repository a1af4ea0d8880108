#include "runtime/component/Component.h"

#include <QDir>
#include <QWidget>
#include <dlfcn.h>
#include <gtest/gtest.h>

// Both control libraries in the host's global scope, as when a host links
// both; NB_FIRST_LIBRARY names the one loaded first, whose entry points then
// win the dynamic linker's lookup. Each library still registers its class
// against its own file, and the class is made from that file.
TEST(ControlLibrariesTogether, EachRegistersItsClassAgainstItsOwnFile)
{
    const QDir dir(qEnvironmentVariable("NB_PLUGIN_DIR"));
    const QString first = qEnvironmentVariable("NB_FIRST_LIBRARY");
    ASSERT_TRUE(first == QLatin1String("glimmet") || first == QLatin1String("zephcase"));
    const QString second = first == QLatin1String("glimmet") ? QStringLiteral("zephcase") : QStringLiteral("glimmet");
    for (const QString& name : {first, second}) {
        const QByteArray path = dir.filePath(nb::LibraryRegistration::libraryFileName(name)).toLocal8Bit();
        ASSERT_NE(dlopen(path.constData(), RTLD_NOW | RTLD_GLOBAL), nullptr) << dlerror();
    }

    nb::TemporaryComponentRegistry reg;
    const struct {
        QString name;
        QString progId;
    } libraries[] = {{QStringLiteral("glimmet"), QStringLiteral("GlimmetControl.Glimmet")},
                     {QStringLiteral("zephcase"), QStringLiteral("zephContainers.ZephContainer")}};
    for (const auto& lib : libraries) {
        const QString path = dir.filePath(nb::LibraryRegistration::libraryFileName(lib.name));
        ASSERT_EQ(nb::LibraryRegistration::registerLibrary(path), nb::HResults::Ok) << lib.name.toStdString();
        const auto classes = nb::ComponentRegistry::classesOf(path);
        ASSERT_EQ(classes.size(), 1) << lib.name.toStdString() << " registered against another file";
        EXPECT_EQ(classes.first().progId, lib.progId);
        QWidget form;
        std::unique_ptr<nb::HostedControl> control;
        EXPECT_NO_THROW(control = nb::ComponentFactory::create(lib.progId, &form, nullptr)) << lib.progId.toStdString();
        EXPECT_TRUE(control && control->widget()) << lib.progId.toStdString();
    }
}
