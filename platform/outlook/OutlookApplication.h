#pragma once
#include "platform/outlook/OutlookNamespace.h"
#include <memory>

namespace nb {

// The desktop mail client. It is "installed" when the user has its
// profiles.ini; otherwise create() gives null.
class OutlookApplication
{
public:
    static std::unique_ptr<OutlookApplication> create();
    // Only "MAPI" is a namespace; anything else gives null.
    std::shared_ptr<OutlookNamespace> GetNamespace(const QString& type) const;
};

} // namespace nb
