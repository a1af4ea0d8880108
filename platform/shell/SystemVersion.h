#pragma once

namespace nb::shell {

// The operating system's platform identifier as the Windows version record
// gives it. This layer answers "not NT", so the user's own autostart folder
// and the NET TIME route apply; both work for an ordinary user.
class SystemVersion
{
public:
    static constexpr int Win32Windows = 1;
    static constexpr int Win32NT = 2;

    static int platformId();

    // Lets tests take the NT branches; 0 restores the real answer.
    static void overridePlatformId(int id);
};

} // namespace nb::shell
