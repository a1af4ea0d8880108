/*
 * Checks for new mail on a minute count or on request, and shows the result through the tray form
 * and the character. CheckMail runs the optional MAPI and Outlook checks, then polls each included
 * POP3 account; pollAccount adds unknown messages to NewMessages. The announcement comes next, and
 * only after it are the listed ids marked as known, because announce counts the ones that are not.
 * The POP3 waits can run other code, so forms and character are tested again after them.
 */
#include "app/core/MailCheck.h"

#include "runtime/forms/IgnoreErrors.h"
#include "app/character/ProgramCharacter.h"
#include "app/character/NewMailAnnouncement.h"
#include "app/character/SillyMode.h"
#include "app/core/CheckInetCon.h"
#include "app/core/KnownIds.h"
#include "app/core/LoadedForms.h"
#include "app/core/ProgramState.h"
#include "app/core/frmDummy.h"
#include "app/core/frmMain.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/pop3/Pop3Control.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <cstdint>

using nb::attempt;

MailCheck::MailCheck(ProgramState& state, LoadedForms& forms, nb::InternetConnection& connection,
                     ProgramCharacter& character, NewMailAnnouncement& announcement)
    : m_state(state)
    , m_forms(forms)
    , m_connection(connection)
    , m_character(character)
    , m_announcement(announcement)
{
}

QString MailCheck::SenderName(const QString& value)
{
    // Takes the text between the first two quotation marks: "News" <n> splits into an empty piece,
    // News and the rest, so News is returned. A value without a quotation mark comes back whole.
    const QStringList pieces = value.split(QLatin1Char('"'));
    return pieces.size() >= 2 ? pieces.at(1) : value;
}

QString MailCheck::MessageKey(const SList& account, const QString& messageId)
{
    // The account is part of the key, so equal message ids in two mailboxes stay distinct: user u
    // on server pop with id 7 gives "u@pop 7".
    return account.Username + QLatin1Char('@') + account.Server + QLatin1Char(' ') + messageId;
}

void MailCheck::Timer_Timer()
{
    if (m_state.CheckMinutes < INT16_MAX)
        ++m_state.CheckMinutes;
    // An interval of 10 checks on the tenth tick; 0 or less checks on each tick. The count
    // restarts even when CheckMail returned without checking.
    if (m_state.CheckMinutes >= m_state.CheckInterval) {
        CheckMail();
        m_state.CheckMinutes = 0;
    }
}

void MailCheck::CheckMail()
{
    // A timer tick or menu call that arrives while a check is waiting ends here, so two checks
    // never share the POP3 control and the message list.
    if (m_running)
        return;
    QPointer<frmMain> main = m_forms.Main();
    if (!main)
        return;
    const bool extra = frmMain::value(main->chkExtra) == 1;
    if (m_state.ServerList.isEmpty() && !extra)
        return;
    // This flag, the wait cursor and the disabled menu entries are undone only at the end of the
    // function. An early return added in between must restore them, or later checks would be
    // refused.
    m_running = true;
    // Either form may go while the check waits inside the POP3 control (an
    // exit finished there).
    QPointer<frmDummy> tray = m_forms.Dummy();

    attempt([&] { SillyMode::EndSillyMode(m_forms); });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_state.NewMailFound = false;
    if (tray) {
        attempt([&] { tray->CheckingTrayIcon(); });
        tray->mnuCheckNow->setEnabled(false);
        tray->mnuSetup->setEnabled(false);
    }
    // Pending messages from earlier checks stay listed. Their ids are known by now, so polling
    // does not add them twice.
    if (!m_state.NewMailPending)
        m_state.NewMessages.Clear();

    // While the exit waits for the farewell to end, the character is left
    // alone: a Stop here would drop the hide that finishes the exit.
    const bool character = m_state.CharacterLoaded && m_state.Character && !m_state.Exiting;
    if (character) {
        nb::AgentCharacter* c = m_state.Character;
        attempt([&] { c->setWidth(m_state.CharWidth); });
        attempt([&] { c->setHeight(m_state.CharHeight); });
        attempt([&] { m_character.MoveCharacterToSavedPosition(); });
        attempt([&] { c->Stop(); });
        attempt([&] { c->Play(m_state.roleAnimation(4)); });
    }

    if (extra && main->optMAPI->isChecked() && CheckMAPI)
        attempt(CheckMAPI);
    if (extra && main->optOutlook->isChecked() && CheckOutlook)
        attempt(CheckOutlook);

    const bool online = CheckInetCon::IsOnline(m_connection);
    if (m_state.SmartCheck && !online) {
        m_state.TrayState = 4;
    } else {
        // The list may change while the control waits (the account dialog
        // runs in those waits): walk a copy.
        const QList<SList> accounts = m_state.ServerList.items();
        for (const SList& account : accounts)
            if (account.Include == 1 && main && main->POP3)
                attempt([&] { pollAccount(*main->POP3, account); });
    }

    if (tray) {
        if (m_state.NewMailFound || m_state.NewMailPending)
            attempt([&] { tray->NewMailTrayIcon(); });
        else
            attempt([&] { tray->NormalTrayIcon(); });
    }

    if (character && m_state.Character)
        announce();

    // This must follow announce, which counts unknown ids; done earlier, the count would be 0.
    // From here on the next check skips these messages.
    for (const clsNewMail& m : m_state.NewMessages)
        KnownIds::Add(m_state, m.ID);

    if (tray) {
        tray->mnuCheckNow->setEnabled(true);
        tray->mnuSetup->setEnabled(true);
    }
    if (m_state.AutoHide && character && m_state.Character)
        attempt([&] { m_state.Character->Hide(); });
    QApplication::restoreOverrideCursor();
    m_running = false;
}

void MailCheck::pollAccount(nb::Pop3Control& pop3, const SList& account)
{
    pop3.setHostName(account.Server);
    pop3.setUserName(account.Username);
    pop3.setPassword(account.Password);
    pop3.logIn();
    if (pop3.resultCode() != 0) {
        // Each account writes TrayState anew, 4 for a failed login and 3 for a good one, so the
        // last account polled decides what the loop leaves.
        m_state.TrayState = 4;
        return;
    }
    m_state.TrayState = 3;
    // Newest first: new mail has the highest numbers, so when more is new
    // than the list has room for, the newest messages are the ones listed.
    const int32_t room = INT16_MAX - m_state.NewMessages.Count();
    QList<QPair<int32_t, QString>> fresh; // number, key
    // With room for 2 and messages 1 to 5 all new, this collects 5 and 4, and the reversal below
    // lists 4, 5. The others are not marked as known, so a later check can still find them.
    for (int32_t j = pop3.messageCount(); j >= 1 && fresh.size() < room; --j) {
        pop3.retrieveMessageNumber(j);
        if (pop3.resultCode() != 0)
            continue;
        pop3.parseMessage();
        const QString uid = pop3.messageId();
        // Without an id there is no key to recognise the message by, so it is left out.
        if (uid.isEmpty())
            continue;
        QString id = MessageKey(account, uid);
        if (!KnownIds::IsKnown(m_state, id))
            fresh.append({j, std::move(id)});
    }
    // Listed in mailbox order, the order they arrived in.
    std::reverse(fresh.begin(), fresh.end());
    QList<int32_t> numbers;
    numbers.reserve(fresh.size());
    for (const auto& f : fresh)
        numbers.append(f.first);
    pop3.prefetch(numbers);
    for (const auto& [j, id] : fresh) {
        pop3.retrieveMessageNumber(j);
        if (pop3.resultCode() != 0)
            continue;
        pop3.parseMessage();
        clsNewMail mail;
        mail.Server = QString();
        mail.From = SenderName(pop3.sender());
        mail.Subject = pop3.subject();
        mail.mDate = pop3.date();
        mail.Body = pop3.body();
        mail.Size = QString::number(pop3.size());
        mail.NumATT = QStringLiteral("?");
        mail.ID = id;
        // The message itself is read with its values: when that failed the
        // message is skipped like one whose retrieval failed, so it is not
        // taken as known with empty values and comes again next time.
        if (pop3.resultCode() != 0)
            continue;
        m_state.NewMessages.Add(mail);
        // NewMailFound covers this check only and is reset at its start. NewMailPending is not
        // reset by CheckMail and keeps the next check from clearing the list.
        m_state.NewMailFound = true;
        m_state.NewMailPending = true;
    }
    pop3.quit();
}

void MailCheck::announce()
{
    nb::AgentCharacter* c = m_state.Character;
    if (!m_state.NewMailFound) {
        attempt([&] { c->Stop(); });
        attempt([&] { c->Play(m_state.roleAnimation(6)); });
        return;
    }
    attempt([&] { c->Stop(); });
    attempt([&] {
        if (!c->Visible())
            c->Show();
    });
    attempt([&] { m_character.MoveCharacterToSavedPosition(); });
    attempt([&] { c->Play(m_state.roleAnimation(5)); });
    int count = 0;
    // Counts this check's messages only: with 3 pending from before and 2 just added, the result
    // is 2.
    for (const clsNewMail& m : m_state.NewMessages)
        if (!KnownIds::IsKnown(m_state, m.ID))
            ++count;
    attempt([&] {
        // One message uses Speech[3] alone, and an empty text there means silence. Otherwise the
        // number is placed between Speech[4] and Speech[5].
        if (count == 1) {
            if (!m_state.Speech[3].isEmpty())
                c->Speak(m_state.Speech[3]);
        } else {
            c->Speak(m_state.Speech[4] + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') +
                     m_state.Speech[5]);
        }
    });
    if (m_state.AutoTell)
        attempt([&] { m_announcement.AnnounceNewMessages(); });
    else
        attempt([&] { c->Play(m_state.roleAnimation(6)); });
}
