/*
 * Reads the details once and keeps them, even when the read gave empty values.
 */
#include "platform/outlook/OutlookMailItem.h"

#include "platform/mapi/MessageDetailsReader.h"

namespace nb {

const MessageDetails& OutlookMailItem::details()
{
    if (!m_details)
        m_details = MessageDetailsReader::read(m_message);
    return *m_details;
}

} // namespace nb
