/*
 * Every call goes straight to m_list, whose rules decide what happens to duplicate keys and
 * missing entries; Add moves the shared pointer in instead of copying it.
 */
#include "app/core/CMessages.h"

void CMessages::Add(std::shared_ptr<CMessage> oMessage, const QString& sKey)
{
    m_list.Add(std::move(oMessage), sKey);
}

std::shared_ptr<CMessage> CMessages::Item(int32_t position) const
{
    return m_list.Item(position);
}

std::shared_ptr<CMessage> CMessages::Item(const QString& key) const
{
    return m_list.Item(key);
}

int32_t CMessages::Count() const
{
    return m_list.Count();
}

void CMessages::Remove(int32_t position)
{
    m_list.Remove(position);
}

void CMessages::Remove(const QString& key)
{
    m_list.Remove(key);
}
