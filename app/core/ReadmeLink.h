#pragma once
#include <QString>
#include <QUrl>

// Addresses into the README that comes with the program (beside it in a
// build, in the data folder when installed).
class ReadmeLink {
public:
    static inline const QString NeedsOnLinux = QStringLiteral("what-nimbrelle-needs-on-linux");

    // The README, at `anchor` when one is given.
    static QUrl address(const QString& anchor = QString());
};
