#pragma once
#include <QMetaType>
#include <QString>

namespace nb {

// What the user chose: the command's Name, and the heard voice text in Voice
// (empty when the command came from the pop-up menu).
class AgentUserInput
{
public:
    QString Name;
    QString Voice;
    QString CharacterID;
};

} // namespace nb

Q_DECLARE_METATYPE(nb::AgentUserInput)
