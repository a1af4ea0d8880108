/*
 * Joins the three version numbers with dots; without version macros from the build the program's
 * text is 0.0.0.
 */
#include "runtime/values/VersionText.h"

#ifndef NB_VERSION_MAJOR
// Only the major macro is tested, so a build that defines it must define the other two as well.
#define NB_VERSION_MAJOR 0
#define NB_VERSION_MINOR 0
#define NB_VERSION_PATCH 0
#endif

namespace nb {

QString VersionText::make(int major, int minor, int revision)
{
    return QString::number(major) + u'.' + QString::number(minor) + u'.' + QString::number(revision);
}

int VersionText::majorNumber() { return NB_VERSION_MAJOR; }
int VersionText::minorNumber() { return NB_VERSION_MINOR; }
int VersionText::revisionNumber() { return NB_VERSION_PATCH; }

QString VersionText::program()
{
    return make(majorNumber(), minorNumber(), revisionNumber());
}

} // namespace nb
