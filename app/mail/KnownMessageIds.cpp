/*
 * Both the test and the addition bring the index level with the list first, then rely on the index
 * alone.
 */
#include "app/mail/KnownMessageIds.h"

#include "app/program/ProgramState.h"

void KnownMessageIds::sync(ProgramState& state)
{
    // Only the counts are compared, so the list must hold no ID twice.
    if (state.KnownMessageIdIndex.size() == state.KnownMessageIdList.Count())
        return;
    state.KnownMessageIdIndex.clear();
    for (const KnownMessageId& k : state.KnownMessageIdList)
        state.KnownMessageIdIndex.insert(k.Id);
}

bool KnownMessageIds::IsKnown(ProgramState& state, const QString& id)
{
    sync(state);
    return state.KnownMessageIdIndex.contains(id);
}

void KnownMessageIds::Add(ProgramState& state, const QString& id)
{
    if (IsKnown(state, id))
        return;
    state.KnownMessageIdList.Add(KnownMessageId{id});
    state.KnownMessageIdIndex.insert(id);
}
