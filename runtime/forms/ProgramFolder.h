#pragma once
#include <QString>

namespace nb {

// The program's own folder and the data files that lie "beside the program".
class ProgramFolder {
public:
    // The executable's folder, without a trailing separator.
    static QString path();
    // Whether path() names the folder exactly. A folder name that is not
    // valid in the file-name encoding (Latin-1 bytes under a UTF-8 locale)
    // decodes to a near miss, or to no path at all; such a path must not be
    // handed to other programs, which would start something else.
    static bool pathIsExact();
    // Where a data file beside the program is: the program's folder when the
    // file is there, else <prefix>/share/nimbrelle (relative to the program,
    // then the configured install prefix) when it is there; otherwise the
    // path in the program's folder, which then does not exist.
    static QString dataFile(const QString& name);
};

} // namespace nb
