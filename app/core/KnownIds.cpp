/*
 * Looks message ids up in an index that is rebuilt from the KnownIDs list when their sizes differ;
 * Add writes both, so they stay level without a rebuild.
 */
#include "app/core/KnownIds.h"

#include "app/core/ProgramState.h"

void KnownIds::sync(ProgramState& state)
{
    if (state.KnownIDIndex.size() == state.KnownIDs.Count())
        return;
    state.KnownIDIndex.clear();
    for (const clsmID& k : state.KnownIDs)
        state.KnownIDIndex.insert(k.mID);
}

bool KnownIds::IsKnown(ProgramState& state, const QString& id)
{
    sync(state);
    return state.KnownIDIndex.contains(id);
}

void KnownIds::Add(ProgramState& state, const QString& id)
{
    if (IsKnown(state, id))
        return;
    state.KnownIDs.Add(clsmID{id});
    state.KnownIDIndex.insert(id);
}
