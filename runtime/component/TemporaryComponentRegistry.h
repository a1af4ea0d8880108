#pragma once
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace nb {

// For tests: points the component registry at a fresh file in a temporary
// folder for as long as the object lives, then back where it was.
//
//   nb::TemporaryComponentRegistry reg;
//   ASSERT_TRUE(reg.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {"glimmet"}));
//   auto panel = nb::ComponentFactory::create(QStringLiteral("GlimmetControl.Glimmet"), &form, &bag);
class TemporaryComponentRegistry {
public:
    TemporaryComponentRegistry();
    ~TemporaryComponentRegistry();
    TemporaryComponentRegistry(const TemporaryComponentRegistry&) = delete;
    TemporaryComponentRegistry& operator=(const TemporaryComponentRegistry&) = delete;

    QString file() const;
    // Registers lib<name>.so from `folder` for every name; false when any
    // is missing or fails to register.
    bool registerLibraries(const QString& folder, const QStringList& baseNames);

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

} // namespace nb
