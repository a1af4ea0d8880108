/*
 * Answers with a process-wide override, or with Win32Windows while that is 0.
 */
#include "platform/shell/SystemVersion.h"

namespace nb::shell {

namespace {
int g_override = 0;
}

int SystemVersion::platformId()
{
    return g_override != 0 ? g_override : Win32Windows;
}

void SystemVersion::overridePlatformId(int id)
{
    g_override = id;
}

} // namespace nb::shell
