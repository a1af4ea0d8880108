#pragma once
#include <QString>

namespace nb::shell {

// Special folders by their Windows folder numbers, mapped to the freedesktop
// places that serve the same purpose.
class SpecialFolders
{
public:
    static constexpr int Startup = 7;          // the user's autostart folder
    static constexpr int CommonStartup = 24;   // the system-wide autostart folder
    static constexpr int FlagCreate = 0x8000;  // make the folder when it is missing

    // Writes the folder's path and returns true when the folder exists (or,
    // with FlagCreate, could be made). Unknown numbers and folders that are
    // not there leave `path` untouched and return false.
    static bool locate(int folder, QString& path);

    // Where the folder would be, whether or not it exists; empty when it
    // cannot be determined (no usable config home).
    static QString expectedPath(int folder);
};

} // namespace nb::shell
