#pragma once
#include "platform/agent/AgentCharacters.h"
#include "platform/agent/AgentPropertySheet.h"
#include "platform/agent/AgentUserInput.h"

#include <QObject>
#include <QString>
#include <cstdint>

namespace nb {

// The desktop character component as its clients see it.
//
// Queue semantics
// ---------------
// Show, Hide, Play, Speak and MoveTo return at once: each joins the
// character's queue and is carried out in order, one at a time, while the
// client goes on running. A request made while the queue is empty starts
// before the call returns (so Visible is true right after Show), but no event
// is ever raised from inside a call: events come from the event loop, i.e.
// between the client's handlers or inside its event-processing waits.
//
// - Stop ends the current request and empties the queue. A walk that is cut
//   short puts the character at its destination; a word balloon closes.
// - IdleStart comes each time the queue has drained (after the last
//   request's own event, such as Hide), also when Stop emptied it. A client
//   that clears its idle flag right before queuing requests can wait on it.
// - Hide is raised when a Hide request has been carried out (cause
//   ProgramHid) or when the user hid the character from its pop-up menu
//   (UserHid). Handlers may unload the character or end the program.
// - While idle and visible the character plays one of its idle animations
//   now and then; those are not requests and raise no events.
// - Requests on a hidden character: Play and Speak are skipped and take no
//   time; MoveTo places it at once.
// - A looping animation ends through its exit branch after ten seconds, so
//   the queue always drains.
//
// Errors are thrown as AgentError (AgentError.h), a RuntimeError.
class AgentControl : public QObject
{
    Q_OBJECT
public:
    // Hide causes.
    static constexpr int16_t UserHid = 1;
    static constexpr int16_t ProgramHid = 3;

    using QObject::QObject;
    ~AgentControl() override = default;

    virtual AgentCharacters& Characters() = 0;
    virtual AgentPropertySheet& PropertySheet() = 0;
    // Opens the default-character chooser, modal. OK stores the choice as
    // the user's default; every running client then gets
    // DefaultCharacterChange and its characters loaded without a file become
    // the new one (same ID, same commands, position and visibility).
    virtual void ShowDefaultCharacterProperties() = 0;

signals:
    void Command(const nb::AgentUserInput& userInput);
    void IdleStart(const QString& characterID);
    void Hide(const QString& characterID, int16_t cause);
    // button 1 left; shift bit 1 Shift, 2 Ctrl, 4 Alt; x, y the pointer on
    // the screen. After DragComplete, Left and Top hold the new place.
    void DragComplete(const QString& characterID, int16_t button, int16_t shift, int16_t x, int16_t y);
    void DblClick(const QString& characterID, int16_t button, int16_t shift, int16_t x, int16_t y);
    // The identifier (GUID) of the newly chosen default character.
    void DefaultCharacterChange(const QString& guid);
};

} // namespace nb
