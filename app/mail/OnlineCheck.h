#pragma once
#include <QString>
#include <cstdint>

namespace nb { class InternetConnection; }

// The online test of the mail check.
namespace OnlineCheck {

// Asks the connectivity layer: true when a connection is up; hands back its
// state flags and its name. Any failure gives false.
bool GetConnectionState(nb::InternetConnection& connection, int32_t& Flags, QString& Name);
// GetConnectionState's answer, except that the offline flag means offline.
bool IsOnline(nb::InternetConnection& connection);

} // namespace OnlineCheck
