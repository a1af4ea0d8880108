#pragma once
#include <QString>
#include <QUuid>

// The identifiers the library shares with the forms that hold its control.
namespace GlimmetIds {

inline const QString ProgId = QStringLiteral("GlimmetControl.Glimmet");
inline const QString TypeLibName = QStringLiteral("GlimmetControl");
inline const QString Description = QStringLiteral("ActiveX Panel/Meter");

inline QUuid classId() { return QUuid(0x16d74cfa, 0x5315, 0x4e38, 0x9b, 0x01, 0x90, 0x41, 0x1b, 0x34, 0x2f, 0x87); }
inline QUuid typeLibId() { return QUuid(0xab95cb9c, 0xdb13, 0x465f, 0x8f, 0x7d, 0x23, 0x0e, 0x48, 0xb2, 0x80, 0x3c); }
// _Glimmet, the dual dispatch interface.
inline QUuid interfaceId() { return QUuid(0x77a40eef, 0x3734, 0x4941, 0x82, 0x51, 0x79, 0xdd, 0x15, 0xe3, 0x2f, 0x42); }
// __Glimmet, the event interface (no members).
inline QUuid eventInterfaceId() { return QUuid(0x3678947f, 0x66a3, 0x4902, 0x98, 0xc8, 0x77, 0xb9, 0x4f, 0xb0, 0x4f, 0x77); }

} // namespace GlimmetIds
