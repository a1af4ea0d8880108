#pragma once
#include "platform/outlook/OutlookMailItem.h"
#include <memory>

namespace nb {

// Sender, body and attachments of a mail item. Without an item every value
// is empty.
class SafeMailItem
{
public:
    void setItem(std::shared_ptr<OutlookMailItem> item) { m_item = std::move(item); }
    QString SenderName() const { return m_item ? m_item->details().senderName : QString(); }
    QString Body() const { return m_item ? m_item->details().noteText : QString(); }
    int32_t AttachmentsCount() const { return m_item ? m_item->details().attachmentCount : 0; }

private:
    std::shared_ptr<OutlookMailItem> m_item;
};

} // namespace nb
