/*
 * Hands each client a number at construction and withdraws it at destruction, so a lookup finds
 * only live clients.
 */
#include "controls/container/cZephContainer.h"

#include <QHash>

namespace zephContainers {

namespace {
struct Clients {
    QHash<int32_t, cZephContainer*> live;
    int32_t next = 0x00100000;
};
Clients& clients()
{
    static Clients* c = new Clients; // outlives every client, also at exit
    return *c;
}
} // namespace

cZephContainer::cZephContainer()
{
    Clients& c = clients();
    // Advances before use, so the first client gets 0x00100008 and the next 0x00100010.
    c.next += 8;
    m_pointer = c.next;
    c.live.insert(m_pointer, this);
}

cZephContainer::~cZephContainer()
{
    clients().live.remove(m_pointer);
}

int32_t cZephContainer::WindowProc(int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}

cZephContainer* cZephContainer::fromPointer(int32_t pointer)
{
    return clients().live.value(pointer, nullptr);
}

} // namespace zephContainers
