/*
 * Queues the spoken announcement of new mail on the character: a reading animation, one sentence
 * per message not yet known, then the closing animations and, with AutoHide, a hide. It reads the
 * messages, texts and role animations from the program state and marks nothing as known itself.
 */
#include "app/character/NewMailAnnouncement.h"

#include "app/mail/KnownMessageIds.h"
#include "app/program/ProgramState.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/agent/TextBound.h"
#include "runtime/forms/MsgBox.h"

NewMailAnnouncement::NewMailAnnouncement(ProgramState& state)
    : m_state(state)
{
}

QString NewMailAnnouncement::DetailSentence(const ProgramState& state, int n, const NewMessage& mail)
{
    // With the texts A, B and C, n = 2, sender Ann and subject Lunch, this gives "A 2 B Ann, C,
    // Lunch."
    return state.SpeechTexts[6] + QLatin1Char(' ') + QString::number(n) + QLatin1Char(' ') + state.SpeechTexts[7] +
           QLatin1Char(' ') + nb::TextBound::cut(mail.From, nb::TextBound::FieldLength) + QStringLiteral(", ") +
           state.SpeechTexts[8] + QStringLiteral(", ") + nb::TextBound::cut(mail.Subject, nb::TextBound::FieldLength) +
           QLatin1Char('.');
}

void NewMailAnnouncement::AnnounceNewMessages()
{
    // The farewell is playing: anything queued now would come before its
    // hide, and a Stop would drop it.
    if (m_state.Exiting)
        return;
    if (!m_state.CharacterLoaded) {
        nb::MsgBox::show(QStringLiteral("Agent is not loaded!"), nb::MsgBox::Information, QStringLiteral("Error"));
        return;
    }
    // The first refused request ends the announcement; what was queued stays.
    try {
        nb::AgentCharacter* c = m_state.Character;
        if (!c)
            return;
        if (!c->Visible())
            c->Show();
        if (m_state.NewMessages.Count() < 1)
            return;
        // Counted in a pass of its own because the animation for role 2, labelled Read in the
        // setup window, has to be queued before the first sentence, and only if there is one.
        int unannounced = 0;
        for (const NewMessage& m : m_state.NewMessages)
            if (!KnownMessageIds::IsKnown(m_state, m.ID))
                ++unannounced;
        if (unannounced > 0)
            c->Play(m_state.roleAnimation(2));
        // Numbers only the messages read out: if the first of three is known, the other two are 1
        // and 2.
        int n = 1;
        for (const NewMessage& m : m_state.NewMessages) {
            if (KnownMessageIds::IsKnown(m_state, m.ID))
                continue;
            c->Speak(DetailSentence(m_state, n, m));
            ++n;
        }
        c->Play(m_state.roleAnimation(3));
        c->Play(m_state.roleAnimation(6));
        // Queued behind the speech and animations, so the character leaves after them.
        if (m_state.AutoHide)
            c->Hide();
    } catch (...) {
    }
}
