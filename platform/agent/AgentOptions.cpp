/*
 * Keeps the character options in an INI file and signals when they change. Getters read through
 * stored() and setters save through write(); both ask usable() first, so QSettings is never given
 * a path that was refused. No option is cached except the last default character seen, which
 * recheck() compares with the stored one whenever the watcher reports a change. Changes to the
 * listening options are signalled by their setters alone, not by edits to the file.
 */
#include "platform/agent/AgentOptions.h"
#include "platform/settings/RegularFile.h"
#include "platform/settings/SettingsStore.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace nb {

namespace {
const QString kDefault = QStringLiteral("Characters/Default");
const QString kSpeech = QStringLiteral("Output/Speech");
const QString kBalloon = QStringLiteral("Output/Balloon");
const QString kFont = QStringLiteral("Output/BalloonFont");
const QString kSounds = QStringLiteral("Output/SoundEffects");
const QString kListening = QStringLiteral("Input/Speech");
const QString kListeningKey = QStringLiteral("Input/ListeningKey");
const QString kListeningTip = QStringLiteral("Input/ListeningTip");
} // namespace

AgentOptions::AgentOptions(QString file, QObject* parent) : QObject(parent), m_file(std::move(file))
{
    SettingsStore::makePrivateFolder(QFileInfo(m_file).absolutePath());
    SettingsStore::makePrivateFile(m_file);
    // Taken before the watcher is connected, so the default already stored at start is not
    // announced as a change.
    m_seenDefault = defaultCharacter();
    // Writers replace the file, so the folder is watched as well.
    m_watcher.addPath(QFileInfo(m_file).absolutePath());
    if (QFileInfo::exists(m_file))
        m_watcher.addPath(m_file);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { recheck(); });
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, [this] { recheck(); });
}

void AgentOptions::recheck()
{
    // The watcher drops a file that is deleted or replaced, so it is added again here; otherwise
    // later writes in place would go unnoticed.
    if (QFileInfo::exists(m_file) && !m_watcher.files().contains(m_file))
        m_watcher.addPath(m_file);
    const QString now = defaultCharacter();
    if (now != m_seenDefault) {
        // Updated before the signal, so a slot that leads back here finds no difference. One save
        // may also trigger both the folder and the file watch, and the second finds nothing new.
        m_seenDefault = now;
        emit defaultCharacterChanged(now);
    }
}

QString AgentOptions::defaultCharacter() const
{
    return stored(kDefault).toString();
}

void AgentOptions::setDefaultCharacter(const QString& identifier)
{
    write(kDefault, identifier);
    // Announces the change at once instead of waiting for the watcher, whose later notice then
    // compares equal.
    recheck();
}

bool AgentOptions::speechOutput() const { return stored(kSpeech, true).toBool(); }
void AgentOptions::setSpeechOutput(bool on) { write(kSpeech, on); }
bool AgentOptions::balloon() const { return stored(kBalloon, true).toBool(); }
void AgentOptions::setBalloon(bool on) { write(kBalloon, on); }
bool AgentOptions::soundEffects() const { return stored(kSounds, true).toBool(); }
void AgentOptions::setSoundEffects(bool on) { write(kSounds, on); }

bool AgentOptions::speechInput() const { return stored(kListening, true).toBool(); }
bool AgentOptions::listeningTip() const { return stored(kListeningTip, true).toBool(); }

QString AgentOptions::listeningKey() const
{
    return stored(kListeningKey, QStringLiteral("ScrollLock")).toString();
}

void AgentOptions::setSpeechInput(bool on)
{
    write(kListening, on);
    emit listeningChanged();
}

void AgentOptions::setListeningKey(const QString& keyName)
{
    write(kListeningKey, keyName);
    emit listeningChanged();
}

void AgentOptions::setListeningTip(bool on)
{
    write(kListeningTip, on);
    emit listeningChanged();
}

QFont AgentOptions::balloonFont() const
{
    QFont f(QStringLiteral("DejaVu Sans"), 10);
    const QString text = stored(kFont).toString();
    // With no stored font, the 10 point default above stands.
    if (!text.isEmpty())
        f.fromString(text);
    return f;
}

void AgentOptions::setBalloonFont(const QFont& font) { write(kFont, font.toString()); }

bool AgentOptions::usable(QString* error) const
{
    // QSettings opens the file itself and would wait on a FIFO for ever.
    QString why;
    if (RegularFile::absentOrRegular(m_file, &why))
        return true;
    // Each option read comes through here, so the warning is logged once per object; `error` is
    // still filled every time.
    if (!m_refusalTold) {
        m_refusalTold = true;
        qWarning().noquote() << "Nimbrelle: character options not read or saved:" << why;
    }
    if (error)
        *error = why;
    return false;
}

QVariant AgentOptions::stored(const QString& key, const QVariant& fallback) const
{
    if (!usable())
        return fallback;
    return QSettings(m_file, QSettings::IniFormat).value(key, fallback);
}

void AgentOptions::write(const QString& key, const QVariant& value)
{
    QString error;
    if (!usable(&error)) {
        SettingsStore::reportFailedWrite(error);
        return;
    }
    QSettings s(m_file, QSettings::IniFormat);
    s.setValue(key, value);
    // Forces the write now, so that status() below reflects its outcome.
    s.sync();
    if (s.status() == QSettings::AccessError)
        SettingsStore::reportFailedWrite(QStringLiteral("%1 cannot be written").arg(m_file));
    // Repeated after each save, as sync() may have created or replaced the file.
    SettingsStore::makePrivateFile(m_file);
}

} // namespace nb
