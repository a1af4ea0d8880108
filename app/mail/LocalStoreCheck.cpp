/*
 * Signs on to a MAPI session, fetches the unread messages and appends those with unknown IDs to
 * state.NewMessages. IDs are only tested here: MailCheck::CheckMail records them after its
 * announcement, which counts the records whose ID is still unknown.
 */
#include "app/mail/LocalStoreCheck.h"

#include "app/mail/KnownMessageIds.h"
#include "app/program/ProgramState.h"
#include "platform/mapi/MapiMessages.h"
#include "platform/mapi/MapiSession.h"
#include "platform/pop3/OneLineText.h"

#include <algorithm>
#include <cstdint>

void LocalStoreCheck::CheckMAPI(ProgramState& state, nb::MapiSession& session, nb::MapiMessages& messages,
                          const QString& profile)
{
    session.setUserName(profile);
    session.SignOn();
    messages.setSessionID(session.SessionID());
    messages.setFetchUnreadOnly(true);
    state.TrayState = 3;
    messages.Fetch();
    // The count is a 16-bit number, and so are the list's positions.
    const int32_t n = std::min<int32_t>(messages.MsgCount(), INT16_MAX);
    for (int32_t i = 0; i < n; ++i) {
        // Selects the message that the getters below read, so it comes first; indexes are 0-based,
        // 0 to 2 for three messages.
        messages.setMsgIndex(i);
        const QString id = messages.MsgID();
        if (KnownMessageIds::IsKnown(state, id))
            continue;
        // Earlier pending records count too: with 32766 listed, one more fits. Leaving by break
        // still reaches SignOff.
        if (state.NewMessages.Count() >= INT16_MAX)
            break;
        NewMessage m;
        m.Server = QStringLiteral("MAPI Mail");
        m.From = nb::OneLineText::clean(messages.MsgOrigDisplayName());
        m.Subject = nb::OneLineText::clean(messages.MsgSubject());
        m.Date = nb::OneLineText::clean(messages.MsgDateReceived());
        m.Body = messages.MsgNoteText();
        m.Size = QStringLiteral("<unknown>");
        m.AttachmentCount = QString::number(messages.AttachmentCount());
        m.ID = id;
        state.NewMessages.Add(std::move(m));
        state.NewMailFound = true;
        // While this is set, the next CheckMail keeps the list instead of clearing it.
        state.NewMailPending = true;
    }
    session.SignOff();
}
