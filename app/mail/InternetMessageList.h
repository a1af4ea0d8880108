#pragma once
#include "app/mail/InternetMessage.h"
#include "app/program/KeyedCollection.h"

#include <memory>

// A typed list of messages; the messages are shared with whoever else holds
// them. Positions are 1-based; keys ignore case. Misuse (a duplicate key, a
// position or key that is not there) raises the list's error and changes
// nothing.
class InternetMessageList {
public:
    void Add(std::shared_ptr<InternetMessage> message, const QString& key = QString());
    std::shared_ptr<InternetMessage> Item(int32_t position) const;
    std::shared_ptr<InternetMessage> Item(const QString& key) const;
    int32_t Count() const;
    void Remove(int32_t position);
    void Remove(const QString& key);

    // Walks the messages in list order (for-each).
    auto begin() const { return m_list.begin(); }
    auto end() const { return m_list.end(); }

private:
    KeyedCollection<std::shared_ptr<InternetMessage>> m_list;
};
