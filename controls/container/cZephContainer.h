#pragma once
#include "controls/container/zephContainers.h"

#include <cstdint>

namespace zephContainers {

// The subclassing service's client interface. A client derives from it and
// answers both members; the class's own bodies keep the field and return 0.
// Every instance has a 32-bit number that the service stores in window
// properties; the number stops naming the client when it is destroyed, so a
// client that forgets to unsubscribe is skipped rather than called after death.
class cZephContainer {
public:
    cZephContainer();
    virtual ~cZephContainer();
    cZephContainer(const cZephContainer&) = delete;
    cZephContainer& operator=(const cZephContainer&) = delete;

    // When the window's previous procedure runs around the clients.
    virtual EWindowMessages MsgResponse() const { return m_MsgResponse; }
    virtual void setMsgResponse(EWindowMessages value) { m_MsgResponse = value; }
    // "Raised whenever a message you have subclassed is sent."
    virtual int32_t WindowProc(int32_t hwnd, int32_t iMsg, int32_t wParam, int32_t lParam);

    // The number that stands for this client in window properties.
    int32_t pointer() const { return m_pointer; }
    // The live client of a number, or nullptr.
    static cZephContainer* fromPointer(int32_t pointer);

private:
    EWindowMessages m_MsgResponse = emrConsume;
    int32_t m_pointer;
};

} // namespace zephContainers
