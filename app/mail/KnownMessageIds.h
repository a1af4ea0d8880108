#pragma once
#include <QString>

class ProgramState;

// The known-ID test and its list. KnownMessageIdList keeps the IDs in the order they
// were found; KnownMessageIdIndex holds the same IDs so the test does not scan the
// list, which grows for the whole run. Comparison is exact.
class KnownMessageIds {
public:
    static bool IsKnown(ProgramState& state, const QString& id);
    // Appends a KnownMessageId record unless the ID is already known.
    static void Add(ProgramState& state, const QString& id);

private:
    // Rebuilds the index when the list was changed without it.
    static void sync(ProgramState& state);
};
