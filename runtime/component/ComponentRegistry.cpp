#include "runtime/component/ComponentRegistry.h"
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QDebug>
#include <QStandardPaths>
#include <cerrno>
#include <sys/stat.h>

namespace nb {

namespace {

// The registry file chosen for this process; empty = the default.
QString& overrideLocation()
{
    static QString file;
    return file;
}

QString normalPath(const QString& path)
{
    const QFileInfo fi(path);
    const QString canonical = fi.canonicalFilePath();
    // canonicalFilePath resolves symbolic links but is empty for a file that does not exist. The
    // cleaned absolute path then stands in, so an entry can still be matched after its library was
    // deleted, provided no link was involved.
    return canonical.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : canonical;
}

QString classKey(const QUuid& id)
{
    return QStringLiteral("Classes/") + id.toString(QUuid::WithBraces).toUpper();
}

// QSettings opens the file itself, and a FIFO in its place would keep every
// start waiting for ever: anything there but a regular file is not used.
bool usable(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISREG(st.st_mode))
        return true;
    static bool told = false;
    if (!told) {
        told = true;
        qWarning().noquote() << "Nimbrelle: component registry not read or saved:" << file << "is not a regular file";
    }
    return false;
}

QString progIdKey(const QString& progId)
{
    // Lower case makes lookups ignore case: GlimmetControl.pagePanels is kept under
    // ProgIDs/glimmetcontrol.pagepanels, while the class group keeps the spelling as given.
    return QStringLiteral("ProgIDs/") + progId.toLower();
}

std::optional<ComponentRegistry::ClassEntry> readClass(QSettings& s, const QUuid& id)
{
    s.beginGroup(classKey(id));
    ComponentRegistry::ClassEntry e;
    const QString library = s.value(QStringLiteral("Library")).toString();
    e.classId = id;
    e.progId = s.value(QStringLiteral("ProgID")).toString();
    e.name = s.value(QStringLiteral("Name")).toString();
    e.libraryPath = library;
    e.typeLibId = QUuid::fromString(s.value(QStringLiteral("TypeLib")).toString());
    e.version = s.value(QStringLiteral("Version")).toString();
    // The group is closed before either return, because callers go on using `s` with full keys,
    // which would otherwise resolve inside this class's group.
    s.endGroup();
    if (library.isEmpty())
        return std::nullopt;
    return e;
}

} // namespace

QString ComponentRegistry::location()
{
    if (!overrideLocation().isEmpty())
        return overrideLocation();
    const QString env = qEnvironmentVariable("NB_COMPONENT_REGISTRY");
    if (!env.isEmpty())
        return env;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Nimbrelle/Components.conf");
}

void ComponentRegistry::setLocation(const QString& file) { overrideLocation() = file; }

void ComponentRegistry::resetLocation() { overrideLocation().clear(); }

QString ComponentRegistry::locationOverride() { return overrideLocation(); }

bool ComponentRegistry::registerClass(const ClassEntry& entry)
{
    if (entry.classId.isNull() || entry.libraryPath.isEmpty() || !usable(location()))
        return false;
    QDir().mkpath(QFileInfo(location()).absolutePath());
    QSettings s(location(), QSettings::IniFormat);
    // A ProgID that moves to another class leaves nothing behind.
    if (auto old = readClass(s, entry.classId); old && !old->progId.isEmpty() &&
                                                old->progId.compare(entry.progId, Qt::CaseInsensitive) != 0)
        s.remove(progIdKey(old->progId));
    s.beginGroup(classKey(entry.classId));
    s.setValue(QStringLiteral("ProgID"), entry.progId);
    s.setValue(QStringLiteral("Name"), entry.name);
    s.setValue(QStringLiteral("Library"), normalPath(entry.libraryPath));
    s.setValue(QStringLiteral("TypeLib"), entry.typeLibId.toString(QUuid::WithBraces).toUpper());
    s.setValue(QStringLiteral("Version"), entry.version);
    s.endGroup();
    if (!entry.progId.isEmpty())
        s.setValue(progIdKey(entry.progId), entry.classId.toString(QUuid::WithBraces).toUpper());
    s.sync();
    return s.status() == QSettings::NoError;
}

bool ComponentRegistry::unregisterClass(const QUuid& classId, const QString& libraryPath)
{
    if (!usable(location()))
        return false;
    QSettings s(location(), QSettings::IniFormat);
    const auto old = readClass(s, classId);
    if (!old || old->libraryPath != normalPath(libraryPath))
        return true; // nothing of this library's to remove
    if (!old->progId.isEmpty() &&
        QUuid::fromString(s.value(progIdKey(old->progId)).toString()) == classId)
        s.remove(progIdKey(old->progId));
    s.remove(classKey(classId));
    s.sync();
    return s.status() == QSettings::NoError;
}

std::optional<ComponentRegistry::ClassEntry> ComponentRegistry::findClass(const QUuid& classId)
{
    if (!usable(location()))
        return std::nullopt;
    QSettings s(location(), QSettings::IniFormat);
    return readClass(s, classId);
}

std::optional<QUuid> ComponentRegistry::classIdOf(const QString& progId)
{
    if (!usable(location()))
        return std::nullopt;
    QSettings s(location(), QSettings::IniFormat);
    const QUuid id = QUuid::fromString(s.value(progIdKey(progId)).toString());
    if (id.isNull())
        return std::nullopt;
    return id;
}

QList<ComponentRegistry::ClassEntry> ComponentRegistry::classes()
{
    if (!usable(location()))
        return {};
    QSettings s(location(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Classes"));
    const QStringList ids = s.childGroups();
    s.endGroup();
    QList<ClassEntry> out;
    for (const QString& id : ids) {
        if (auto e = readClass(s, QUuid::fromString(id)))
            out << *e;
    }
    return out;
}

QList<ComponentRegistry::ClassEntry> ComponentRegistry::classesOf(const QString& libraryPath)
{
    const QString path = normalPath(libraryPath);
    QList<ClassEntry> out;
    for (const ClassEntry& e : classes()) {
        if (e.libraryPath == path)
            out << e;
    }
    return out;
}

} // namespace nb
