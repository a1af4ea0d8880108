#pragma once
#include <QString>

namespace nb {

// The program's own folder and the data files that lie "beside the program".
class ProgramFolder {
public:
    // The executable's folder, without a trailing separator.
    static QString path();
    // Where a data file beside the program is: the program's folder when the
    // file is there, else <prefix>/share/nimbrelle (relative to the program,
    // then the configured install prefix) when it is there; otherwise the
    // path in the program's folder, which then does not exist.
    static QString dataFile(const QString& name);
};

} // namespace nb
