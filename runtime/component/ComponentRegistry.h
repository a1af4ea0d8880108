#pragma once
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace nb {

// The per-user component registry: which library file serves which control
// class, found by class ID or by ProgID. Libraries fill it from their
// DllRegisterServer and empty it from DllUnregisterServer; hosts read it to
// create controls. It lives in one file ($XDG_CONFIG_HOME/Nimbrelle/
// Components.conf, or the file named by $NB_COMPONENT_REGISTRY); tests point
// it at a temporary file with setLocation() or TemporaryComponentRegistry.
class ComponentRegistry {
public:
    struct ClassEntry {
        QUuid classId;
        QString progId;      // "Library.Class"
        QString name;        // the class's readable name
        QString libraryPath; // absolute path of the library file
        QUuid typeLibId;
        QString version;     // "major.minor"
    };

    // The registry file this process uses.
    static QString location();
    static void setLocation(const QString& file);
    // Back to the default location.
    static void resetLocation();
    // What setLocation() chose; empty when the default applies.
    static QString locationOverride();

    // Adds or replaces the class's entries (registering twice is harmless).
    // False when the file cannot be written.
    static bool registerClass(const ClassEntry& entry);
    // Removes the class's entries, but only when they name `libraryPath`
    // (another library's registration of the class stays).
    static bool unregisterClass(const QUuid& classId, const QString& libraryPath);

    static std::optional<ClassEntry> findClass(const QUuid& classId);
    static std::optional<QUuid> classIdOf(const QString& progId);
    static QList<ClassEntry> classes();
    // The classes served by one library file.
    static QList<ClassEntry> classesOf(const QString& libraryPath);
};

} // namespace nb
