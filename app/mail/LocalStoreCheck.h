#pragma once
#include <QString>

class ProgramState;
namespace nb {
class MapiMessages;
class MapiSession;
}

// The "Check MAPI" source of a mail check: the unread messages of the named
// profile become "MAPI Mail" records unless their ID is already known. Never
// fails and never reports; TrayState becomes 3 whatever the sign-on gave.
class LocalStoreCheck {
public:
    static void CheckMAPI(ProgramState& state, nb::MapiSession& session, nb::MapiMessages& messages,
                          const QString& profile);
};
