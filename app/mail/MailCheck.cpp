#include "app/mail/MailCheck.h"

#include "runtime/forms/IgnoreErrors.h"
#include "app/character/ProgramCharacter.h"
#include "app/character/NewMailAnnouncement.h"
#include "app/character/SillyMode.h"
#include "app/mail/AccountFailureTip.h"
#include "app/mail/OnlineCheck.h"
#include "app/mail/KnownMessageIds.h"
#include "app/program/ProgramWindows.h"
#include "app/program/ProgramState.h"
#include "app/tray/TrayWindow.h"
#include "app/windows/NewMessagesWindow.h"
#include "app/windows/SettingsWindow.h"
#include "app/settings/ProgramSettings.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/pop3/Pop3Control.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <memory>
#include <cstdint>

using nb::attempt;

MailCheck::MailCheck(ProgramState& state, ProgramWindows& forms, nb::InternetConnection& connection,
                     ProgramCharacter& character, NewMailAnnouncement& announcement)
    : m_state(state)
    , m_forms(forms)
    , m_connection(connection)
    , m_character(character)
    , m_announcement(announcement)
{
}

namespace {
// A display name that is itself an address other than the real one ("you@
// bank" <someone@else>) would show the sender as someone they are not: the
// real address, in angle brackets after the name, is shown with it.
QString withRealAddress(const QString& name, QStringView afterName)
{
    if (!name.contains(QLatin1Char('@')))
        return name;
    const qsizetype open = afterName.indexOf(QLatin1Char('<'));
    const qsizetype close = open < 0 ? -1 : afterName.indexOf(QLatin1Char('>'), open);
    if (close < 0)
        return name;
    const QString address = afterName.sliced(open + 1, close - open - 1).trimmed().toString();
    QString bare = name.trimmed();
    if (bare.startsWith(QLatin1Char('<')) && bare.endsWith(QLatin1Char('>')))
        bare = bare.mid(1, bare.size() - 2);
    if (address.isEmpty() || bare.compare(address, Qt::CaseInsensitive) == 0)
        return name;
    return name + QStringLiteral(" <") + address + QLatin1Char('>');
}
} // namespace

QString MailCheck::SenderName(const QString& value)
{
    // The first quoted-string outside comments, its quoted-pairs undone: a
    // quote after a backslash, or inside a comment, delimits nothing.
    QString name;
    bool named = false;
    qsizetype nameEnd = value.size(); // just after the name's closing quote
    bool quotedPair = false;
    int commentDepth = 0;
    bool inQuotes = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        const bool escapes = ch == QLatin1Char('\\') && i + 1 < value.size() && (inQuotes || commentDepth > 0);
        if (escapes) {
            quotedPair = true;
            ++i;
            if (inQuotes && !named)
                name.append(value.at(i));
        } else if (inQuotes) {
            if (ch == QLatin1Char('"')) {
                inQuotes = false;
                if (!named)
                    nameEnd = i + 1;
                named = true;
            } else if (!named) {
                name.append(ch);
            }
        } else if (commentDepth > 0) {
            if (ch == QLatin1Char('('))
                ++commentDepth;
            else if (ch == QLatin1Char(')'))
                --commentDepth;
        } else if (ch == QLatin1Char('(')) {
            commentDepth = 1;
        } else if (ch == QLatin1Char('"')) {
            inQuotes = true;
        }
    }
    // A header without quoted-pairs keeps the simple rule's result: the text
    // between the first two quotes (everything after a single one), else the
    // whole value.
    if (!quotedPair) {
        const QStringList pieces = value.split(QLatin1Char('"'));
        if (pieces.size() < 2)
            return value;
        const qsizetype close = pieces.size() >= 3 ? pieces.at(0).size() + pieces.at(1).size() + 2 : value.size();
        return withRealAddress(pieces.at(1), QStringView(value).sliced(close));
    }
    // An unclosed quoted-string runs to the end, as with the simple rule.
    return named || inQuotes ? withRealAddress(name, QStringView(value).sliced(nameEnd)) : value;
}

QString MailCheck::MessageKey(const Account& account, const QString& messageId)
{
    return account.Username + QLatin1Char('@') + account.Server + QLatin1Char(' ') + messageId;
}

void MailCheck::onCheckTimerTimeout()
{
    if (m_state.CheckMinutes < INT16_MAX)
        ++m_state.CheckMinutes;
    if (m_state.CheckMinutes >= m_state.CheckInterval) {
        CheckMail();
        m_state.CheckMinutes = 0;
    }
}

void MailCheck::CheckMail()
{
    if (m_running)
        return;
    QPointer<SettingsWindow> main = m_forms.Settings();
    if (!main)
        return;
    const bool extra = SettingsWindow::value(main->checkOtherBox) == 1;
    if (m_state.Accounts.isEmpty() && !extra)
        return;
    m_running = true;
    m_clearTextTip.clear();
    // Either form may go while the check waits inside the POP3 control (an
    // exit finished there).
    QPointer<TrayWindow> tray = m_forms.Tray();

    attempt([&] { SillyMode::EndSillyMode(m_forms); });
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_state.NewMailFound = false;
    if (tray) {
        attempt([&] { tray->CheckingTrayIcon(); });
        tray->checkNowAction->setEnabled(false);
        tray->setupAction->setEnabled(false);
    }
    if (!m_state.NewMailPending)
        m_state.NewMessages.Clear();

    // Whether the check uses the character is decided here, but an exit may
    // start in any of the waits below (the other sources' event processing,
    // the POP3 control's network waits): every later use asks again.
    const bool character = characterUsable();
    if (character) {
        nb::AgentCharacter* c = m_state.Character;
        attempt([&] { c->setWidth(m_state.CharacterWidth); });
        attempt([&] { c->setHeight(m_state.CharacterHeight); });
        attempt([&] { m_character.MoveCharacterToSavedPosition(); });
        attempt([&] { c->Stop(); });
        attempt([&] { c->Play(m_state.roleAnimation(4)); });
    }

    if (extra && main->localStoreOption->isChecked() && CheckMAPI)
        attempt(CheckMAPI);
    if (extra && main->mailClientOption->isChecked() && CheckOutlook)
        attempt(CheckOutlook);
    showAddedMessages();

    const bool online = OnlineCheck::IsOnline(m_connection);
    if (m_state.SmartCheck && !online) {
        m_state.TrayState = 4;
        m_state.TrayFailure = AccountFailureTip::offline();
    } else {
        // The list may change while the control waits (the account dialog
        // runs in those waits): walk a copy.
        const QList<Account> accounts = m_state.Accounts.items();
        const std::shared_ptr<nb::Pop3Control> pop3 = main ? main->sharedPOP3() : nullptr;
        for (const Account& account : accounts)
            if (account.Include == 1 && main && pop3)
                attempt([&] { pollAccount(*pop3, account); });
    }

    if (tray) {
        if (m_state.NewMailFound || m_state.NewMailPending)
            attempt([&] { tray->NewMailTrayIcon(); });
        else
            attempt([&] { tray->NormalTrayIcon(); });
    }

    if (character && characterUsable())
        announce();

    for (const NewMessage& m : m_state.NewMessages)
        KnownMessageIds::Add(m_state, m.ID);

    if (tray) {
        tray->checkNowAction->setEnabled(true);
        tray->setupAction->setEnabled(true);
    }
    if (m_state.AutoHide && character && characterUsable())
        attempt([&] { m_state.Character->Hide(); });
    QApplication::restoreOverrideCursor();
    m_running = false;
}

void MailCheck::pollAccount(nb::Pop3Control& pop3, const Account& account)
{
    // A stored password no key opens is not the password: logging in with
    // it would fail at every interval and may lock the account on the
    // server. The account waits for its key or a newly typed password.
    const std::optional<QString> password = ProgramSettings::UsablePassword(m_state, account.Password);
    if (!password) {
        m_state.TrayState = 4;
        m_state.TrayFailure = AccountFailureTip::forLockedPassword(account);
        return;
    }
    pop3.setHostName(account.Server);
    pop3.setUserName(account.Username);
    pop3.setPassword(*password);
    // Once it had TLS, the account never sends its password in clear text.
    pop3.setRequireTls(account.mustBeSecure());
    pop3.logIn();
    if (pop3.resultCode() != 0) {
        m_state.TrayState = 4;
        m_state.TrayFailure = AccountFailureTip::forLogIn(account, pop3.resultCode(), pop3.lastError());
        return;
    }
    const bool secured = pop3.secured();
    rememberLogIn(account, secured);
    if (!secured)
        m_clearTextTip = AccountFailureTip::forClearText(account);
    m_state.TrayState = 3;
    m_state.TrayFailure = m_clearTextTip;
    // Newest first: new mail has the highest numbers, so when more is new
    // than the list has room for, the newest messages are the ones listed.
    const int32_t room = INT16_MAX - m_state.NewMessages.Count();
    QList<QPair<int32_t, QString>> fresh; // number, key
    for (int32_t j = pop3.messageCount(); j >= 1 && fresh.size() < room; --j) {
        pop3.retrieveMessageNumber(j);
        if (pop3.resultCode() != 0)
            continue;
        pop3.parseMessage();
        const QString uid = pop3.messageId();
        if (uid.isEmpty())
            continue;
        QString id = MessageKey(account, uid);
        if (!KnownMessageIds::IsKnown(m_state, id))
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
        // Each value may be the one that downloads the message, and a later
        // value served from memory (the size from LIST) resets the result:
        // the result is read after every value. A message that could not be
        // read is skipped like one whose retrieval failed, so it is not taken
        // as known with empty values and comes again next time.
        bool readFailed = false;
        auto read = [&](auto value) {
            auto v = value();
            readFailed = readFailed || pop3.resultCode() != 0;
            return v;
        };
        NewMessage mail;
        mail.Server = QString();
        mail.From = SenderName(read([&] { return pop3.sender(); }));
        if (readFailed)
            continue;
        mail.Subject = read([&] { return pop3.subject(); });
        mail.Date = read([&] { return pop3.date(); });
        mail.Body = read([&] { return pop3.body(); });
        mail.Size = QString::number(read([&] { return pop3.size(); }));
        mail.AttachmentCount = QStringLiteral("?");
        mail.ID = id;
        if (readFailed)
            continue;
        m_state.NewMessages.Add(mail);
        m_state.NewMailFound = true;
        m_state.NewMailPending = true;
        // At once: the window may be closed in the next network wait.
        showAddedMessages();
    }
    pop3.quit();
}

void MailCheck::rememberLogIn(const Account& account, bool secured)
{
    // The list may have changed while the control waited: the account is
    // found by what it is, and one removed meanwhile is left so.
    bool pinned = false;
    for (Account& a : m_state.Accounts) {
        if (a.Description != account.Description || a.Server != account.Server || a.Username != account.Username)
            continue;
        a.SentInClear = !secured;
        if (secured && !a.mustBeSecure()) {
            a.SecureServer = a.Server;
            pinned = true;
        }
    }
    // Not saved, the pin still holds for this run; the next save keeps it.
    if (pinned)
        ProgramSettings::SaveAccounts(m_state);
}

void MailCheck::showAddedMessages()
{
    TrayWindow* tray = m_forms.trayIfLoaded();
    NewMessagesWindow* window = tray ? tray->messagesIfLoaded() : nullptr;
    if (window && window->isVisible())
        attempt([&] { window->ShowAddedMessages(); });
}

bool MailCheck::characterUsable() const
{
    // While the exit waits for the farewell to end, the character is left
    // alone: a Stop would drop the hide that finishes the exit.
    return m_state.CharacterLoaded && m_state.Character && !m_state.Exiting;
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
    for (const NewMessage& m : m_state.NewMessages)
        if (!KnownMessageIds::IsKnown(m_state, m.ID))
            ++count;
    attempt([&] {
        if (count == 1) {
            if (!m_state.SpeechTexts[3].isEmpty())
                c->Speak(m_state.SpeechTexts[3]);
        } else {
            c->Speak(m_state.SpeechTexts[4] + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') +
                     m_state.SpeechTexts[5]);
        }
    });
    if (m_state.AutoTell && characterUsable())
        attempt([&] { m_announcement.AnnounceNewMessages(); });
    else
        attempt([&] { c->Play(m_state.roleAnimation(6)); });
}
