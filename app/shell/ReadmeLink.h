#pragma once
#include <QString>
#include <QUrl>

// Addresses into the README that comes with the program (beside it in a
// build, in the data folder when installed).
class ReadmeLink {
public:
    static inline const QString NeedsOnLinux = QStringLiteral("what-nimbrelle-needs-on-linux");
    // The README's entries on each need (anchors of their own).
    static inline const QString NeedsSpeech = QStringLiteral("needs-speech");
    static inline const QString NeedsTrayHost = QStringLiteral("needs-tray-host");
    static inline const QString NeedsSound = QStringLiteral("needs-sound");
    static inline const QString NeedsKeyring = QStringLiteral("needs-keyring");
    static inline const QString NeedsSpeechInput = QStringLiteral("needs-speech-input");

    // The README, at `anchor` when one is given.
    static QUrl address(const QString& anchor = QString());
};
