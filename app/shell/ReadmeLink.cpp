/*
 * Builds a local file URL for the README, with the anchor as its fragment.
 */
#include "app/shell/ReadmeLink.h"

#include "runtime/forms/ProgramFolder.h"

QUrl ReadmeLink::address(const QString& anchor)
{
    QUrl url = QUrl::fromLocalFile(nb::ProgramFolder::dataFile(QStringLiteral("README.md")));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}
