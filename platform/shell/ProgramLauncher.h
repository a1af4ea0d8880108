#pragma once
#include <QString>

namespace nb::shell {

// Starts another program and does not wait for it. The path is the program
// itself: no shell, no added arguments, so blanks or shell characters in it
// are just part of the file name.
class ProgramLauncher
{
public:
    static bool startDetached(const QString& program);
};

} // namespace nb::shell
