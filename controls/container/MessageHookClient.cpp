/*
 * Gives each client a number on construction and maps it back to the live object until its
 * destructor runs, so numbers can be stored where pointers cannot.
 */
#include "controls/container/MessageHookClient.h"

#include <QHash>

namespace zephContainers {

namespace {
struct Clients {
    QHash<int32_t, MessageHookClient*> live;
    int32_t next = 0x00100000;
};
Clients& clients()
{
    static Clients* c = new Clients; // outlives every client, also at exit
    return *c;
}
} // namespace

MessageHookClient::MessageHookClient()
{
    Clients& c = clients();
    // The first number handed out is 0x00100008, which leaves 0 free for no client.
    c.next += 8;
    m_pointer = c.next;
    c.live.insert(m_pointer, this);
}

MessageHookClient::~MessageHookClient()
{
    clients().live.remove(m_pointer);
}

int32_t MessageHookClient::WindowProc(int32_t, int32_t, int32_t, int32_t)
{
    return 0;
}

MessageHookClient* MessageHookClient::fromPointer(int32_t pointer)
{
    return clients().live.value(pointer, nullptr);
}

} // namespace zephContainers
