#pragma once
#include <QString>

namespace nb {

// The program's version as shown in captions: major.minor.revision, each as a
// plain decimal number without leading zeros.
class VersionText {
public:
    static QString make(int major, int minor, int revision);
    // This build's version (from the project version).
    static QString program();
    static int majorNumber();
    static int minorNumber();
    static int revisionNumber();
};

} // namespace nb
