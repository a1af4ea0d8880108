/*
 * Passes each call to one KeyedCollection, which does the lookups and raises the errors. Item
 * returns its own shared pointer, so a message a caller holds outlives its removal from the list.
 */
#include "app/mail/InternetMessageList.h"

void InternetMessageList::Add(std::shared_ptr<InternetMessage> message, const QString& key)
{
    m_list.Add(std::move(message), key);
}

std::shared_ptr<InternetMessage> InternetMessageList::Item(int32_t position) const
{
    return m_list.Item(position);
}

std::shared_ptr<InternetMessage> InternetMessageList::Item(const QString& key) const
{
    return m_list.Item(key);
}

int32_t InternetMessageList::Count() const
{
    return m_list.Count();
}

void InternetMessageList::Remove(int32_t position)
{
    m_list.Remove(position);
}

void InternetMessageList::Remove(const QString& key)
{
    m_list.Remove(key);
}
