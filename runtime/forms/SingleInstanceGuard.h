#pragma once
#include <QString>
#include <memory>

class QLockFile;

namespace nb {

// The previous-instance test: one running copy per user. The guard holds a
// lock file in the user's config folder ($XDG_CONFIG_HOME/<app>/, shared by
// all of the user's sessions) for as long as it lives; a lock left by a
// crashed instance is taken over.
class SingleInstanceGuard {
public:
    explicit SingleInstanceGuard(const QString& appName = QStringLiteral("Nimbrelle"),
                                 const QString& folder = {});
    ~SingleInstanceGuard();
    SingleInstanceGuard(const SingleInstanceGuard&) = delete;
    SingleInstanceGuard& operator=(const SingleInstanceGuard&) = delete;

    // True when another live instance holds the lock (this guard then holds nothing).
    bool anotherInstanceRunning() const { return !m_acquired; }
    QString lockFilePath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_acquired = false;
};

} // namespace nb
