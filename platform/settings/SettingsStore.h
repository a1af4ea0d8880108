#pragma once
#include <QString>
#include <optional>

namespace nb {

// The per-user store of text settings: sections of keys holding text values,
// kept in one INI file. Reading an absent key gives nullopt; a key written
// with the empty text reads back as the empty text. Nothing is ever deleted.
// Every write outside a WriteBatch reaches the disk before it returns,
// atomically (a new file is renamed over the old one), so a process killed
// during a write leaves the previous or the new store behind. A hand-damaged file reads as far as it
// parses and stays writable. Keys are case-sensitive.
class SettingsStore {
public:
    // A store in `filePath`.
    explicit SettingsStore(QString filePath);

    // The user's store: $XDG_CONFIG_HOME/Nimbrelle/Nimbrelle.conf
    // ($HOME/.config when XDG_CONFIG_HOME is not set), looked up afresh on
    // every call so a changed environment takes effect at once.
    static SettingsStore forUser();
    // The user's config folder for this program ($XDG_CONFIG_HOME/Nimbrelle).
    static QString userFolder();

    std::optional<QString> value(const QString& section, const QString& key) const;
    // False when the store could not be written (the old value stays).
    bool setValue(const QString& section, const QString& key, const QString& value);

    QString filePath() const { return m_path; }

    // While one is alive on this thread, writes are held in memory (and read
    // back from there) and reach the disk together, in one atomic rewrite
    // per store file, when the outermost batch ends. For runs of writes that
    // need not be durable one by one, such as the defaults stored as the
    // settings load.
    class WriteBatch {
    public:
        WriteBatch();
        ~WriteBatch();
        WriteBatch(const WriteBatch&) = delete;
        WriteBatch& operator=(const WriteBatch&) = delete;
    };

private:
    QString m_path;
};

} // namespace nb
