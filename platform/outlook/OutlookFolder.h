#pragma once
#include "platform/outlook/OutlookMailItem.h"
#include <QList>
#include <QStringList>
#include <memory>

namespace nb {

// The inbox of a profile: every message of its Inbox mailboxes, read or not,
// in mailbox order. The listing is made once, when the folder is opened.
class OutlookFolder
{
public:
    explicit OutlookFolder(const QStringList& mailboxes);

    const QList<std::shared_ptr<OutlookMailItem>>& Items() const { return m_items; }
    int32_t ItemsCount() const { return int32_t(m_items.size()); }

private:
    QList<std::shared_ptr<OutlookMailItem>> m_items;
};

} // namespace nb
