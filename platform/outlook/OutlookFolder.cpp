/*
 * Lists every mailbox at construction and wraps each message in an item, leaving its details
 * unread.
 */
#include "platform/outlook/OutlookFolder.h"

#include "platform/mapi/MboxStore.h"

namespace nb {

OutlookFolder::OutlookFolder(const QStringList& mailboxes)
{
    for (const QString& file : mailboxes)
        for (const StoredMessage& m : MboxStore::messages(file, false))
            m_items.append(std::make_shared<OutlookMailItem>(m));
}

} // namespace nb
