#pragma once
#include "app/program/KeyedCollection.h"
#include <QString>
#include <cstdint>

// Listing the subkeys of a registry key named by a path text such as
// "HKEY_CURRENT_USER\SOFTWARE\...\Profiles" (on Linux: nb::RegistryView).
namespace ProgramSettings {

// The path the settings window lists for its MAPI profile box.
inline const QString MapiProfilesPath = QStringLiteral(
    "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows Messaging Subsystem\\Profiles");

// The predefined handle of a root-key name (exact case), else 0.
int32_t GetRootKey(const QString& name);
// Splits "ROOT\rest" into root handle and rest; "ROOT" alone leaves the
// empty rest. A path that does not start with "HKEY_" or that ends with a
// backslash is left as it is, and so is root.
void SplitKeyPath(QString& path, int32_t& root);
// The names of the key's subkeys in the order the registry lists them, each
// as item and key. Empty when the key cannot be read; never fails.
KeyedCollection<QString> EnumSubKeys(const QString& path);

} // namespace ProgramSettings
