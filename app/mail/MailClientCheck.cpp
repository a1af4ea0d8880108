/*
 * Logs on to the desktop mail client's MAPI namespace and walks its default inbox, turning unread
 * items with unknown IDs into records in state.NewMessages. The namespace and inbox are also
 * stored in state. A null application, namespace or inbox skips the steps that depend on it, and
 * the check ends without records.
 */
#include "app/mail/MailClientCheck.h"

#include "app/mail/KnownMessageIds.h"
#include "app/program/ProgramState.h"
#include "platform/outlook/OutlookApplication.h"
#include "platform/outlook/SafeMailItem.h"
#include "platform/pop3/OneLineText.h"
#include "runtime/forms/DoEvents.h"

#include <QLocale>

bool MailClientCheck::FolderHasItems(const nb::OutlookFolder* folder)
{
    return folder && folder->ItemsCount() > 0;
}

void MailClientCheck::CheckOutlook(ProgramState& state, const QString& profile)
{
    std::unique_ptr<nb::OutlookApplication> app = nb::OutlookApplication::create();
    state.OutlookNamespace = app ? app->GetNamespace(QStringLiteral("MAPI")) : nullptr;
    // A check started from the event processing below replaces the two
    // references; this walk keeps its own.
    const std::shared_ptr<nb::OutlookNamespace> ns = state.OutlookNamespace;
    if (ns)
        ns->Logon(profile);
    state.TrayState = 3;
    state.OutlookInbox = ns ? ns->GetDefaultFolder(nb::OutlookNamespace::FolderInbox) : nullptr;
    const std::shared_ptr<nb::OutlookFolder> inbox = state.OutlookInbox;

    if (FolderHasItems(inbox.get())) {
        // This walk holds its own list and shared references, so events processed between items
        // cannot pull them away.
        const QList<std::shared_ptr<nb::OutlookMailItem>> items = inbox->Items();
        for (const std::shared_ptr<nb::OutlookMailItem>& item : items) {
            if (item->UnRead()) {
                const QString id = item->EntryID();
                const bool known = KnownMessageIds::IsKnown(state, id);
                nb::SafeMailItem safe;
                safe.setItem(item);
                // Room is tested for each item, as earlier sources may have filled part of the
                // list. A full list adds nothing more, but the walk goes on.
                if (!known && state.NewMessages.Count() < INT16_MAX) {
                    NewMessage m;
                    m.Server = QStringLiteral("Outlook Mail");
                    m.From = nb::OneLineText::clean(safe.SenderName());
                    m.Subject = nb::OneLineText::clean(item->Subject());
                    // Stored as display text in the default locale's short format.
                    m.Date = QLocale().toString(item->CreationTime(), QLocale::ShortFormat);
                    m.Body = safe.Body();
                    m.Size = QStringLiteral("unknown");
                    m.AttachmentCount = QString::number(safe.AttachmentsCount());
                    m.ID = id;
                    state.NewMessages.Add(std::move(m));
                    state.NewMailFound = true;
                    state.NewMailPending = true;
                }
            }
            // Stands outside the unread test, so a long run of already read items still lets
            // events through.
            nb::DoEvents::once();
        }
    }
    // Logs off the namespace this walk logged on to, even if state.OutlookNamespace now holds
    // another.
    if (ns)
        ns->Logoff();
}
