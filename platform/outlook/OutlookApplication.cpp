/*
 * Gives access to the mail client only if its profiles.ini is an existing file; each
 * GetNamespace() call makes a new, logged-off namespace, so log-ons are not shared.
 */
#include "platform/outlook/OutlookApplication.h"

#include "platform/mapi/ThunderbirdProfiles.h"

#include <QFileInfo>

namespace nb {

std::unique_ptr<OutlookApplication> OutlookApplication::create()
{
    if (!QFileInfo(ThunderbirdProfiles::iniFile()).isFile())
        return nullptr;
    return std::make_unique<OutlookApplication>();
}

std::shared_ptr<OutlookNamespace> OutlookApplication::GetNamespace(const QString& type) const
{
    if (type.compare(QLatin1String("MAPI"), Qt::CaseInsensitive) != 0)
        return nullptr;
    return std::make_shared<OutlookNamespace>();
}

} // namespace nb
