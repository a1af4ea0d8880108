#pragma once
#include "controls/container/ZephContainerIds.h"

#include <cstdint>

namespace zephContainers {

// The subclassing service's client interface. A client derives from it and
// answers both members; the class's own bodies keep the field and return 0.
// Every instance has a 32-bit number that the service stores in window
// properties; the number stops naming the client when it is destroyed, so a
// client that forgets to unsubscribe is skipped rather than called after death.
class MessageHookClient {
public:
    MessageHookClient();
    virtual ~MessageHookClient();
    MessageHookClient(const MessageHookClient&) = delete;
    MessageHookClient& operator=(const MessageHookClient&) = delete;

    // When the window's previous procedure runs around the clients.
    virtual EWindowMessages MsgResponse() const { return m_msgResponse; }
    virtual void setMsgResponse(EWindowMessages value) { m_msgResponse = value; }
    // "Raised whenever a message you have subclassed is sent."
    virtual int32_t WindowProc(int32_t hwnd, int32_t iMsg, int32_t wParam, int32_t lParam);

    // The number that stands for this client in window properties.
    int32_t pointer() const { return m_pointer; }
    // The live client of a number, or nullptr.
    static MessageHookClient* fromPointer(int32_t pointer);

private:
    EWindowMessages m_msgResponse = emrConsume;
    int32_t m_pointer;
};

} // namespace zephContainers
