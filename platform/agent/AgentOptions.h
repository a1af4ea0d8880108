#pragma once
#include <QFileSystemWatcher>
#include <QFont>
#include <QObject>
#include <QString>
#include <QVariant>

namespace nb {

// The component's own choices for this user, in an INI file of its own:
// the default character and the property sheet's options. Every running
// client watches the file, so a new default chosen in one reaches all.
class AgentOptions : public QObject
{
    Q_OBJECT
public:
    explicit AgentOptions(QString file, QObject* parent = nullptr);

    QString defaultCharacter() const; // identifier, empty when never chosen
    void setDefaultCharacter(const QString& identifier);
    bool speechOutput() const;
    void setSpeechOutput(bool on);
    bool balloon() const;
    void setBalloon(bool on);
    QFont balloonFont() const;
    void setBalloonFont(const QFont& font);
    bool soundEffects() const;
    void setSoundEffects(bool on);
    // Speech input: listening on or off, the push-to-talk key (a Qt key
    // name) and the listening tip.
    bool speechInput() const;
    void setSpeechInput(bool on);
    QString listeningKey() const;
    void setListeningKey(const QString& keyName);
    bool listeningTip() const;
    void setListeningTip(bool on);

    const QString& file() const { return m_file; }

signals:
    // The stored default character differs from the one last seen.
    void defaultCharacterChanged(const QString& identifier);
    // A speech input option was set here.
    void listeningChanged();

private:
    // False (told once on stderr) when the file is there but not a regular
    // file; `error` then says so.
    bool usable(QString* error = nullptr) const;
    QVariant stored(const QString& key, const QVariant& fallback = {}) const;
    void write(const QString& key, const QVariant& value);
    void recheck();

    QString m_file;
    QString m_seenDefault;
    QFileSystemWatcher m_watcher;
    mutable bool m_refusalTold = false;
};

} // namespace nb
