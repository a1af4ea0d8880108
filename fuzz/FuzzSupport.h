#pragma once
// What the fuzz targets share: one Qt application object for the whole run
// (sockets and event loops want one) and turning the input into the
// bytes the code under test reads.
#include <QByteArray>
#include <QCoreApplication>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace nbfuzz {

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A core application, for targets that need an event loop or file names.
inline void coreApplication()
{
    static int argc = 1;
    static char name[] = "nimbrelle-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
}

} // namespace nbfuzz
