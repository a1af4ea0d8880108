#pragma once
#include <QHash>
#include <QList>
#include <functional>
#include <memory>
#include <QString>
#include <optional>

class QSettings;

namespace nb {

// The per-user store of text settings: sections of keys holding text values,
// kept in one INI file. Reading an absent key gives nullopt; a key written
// with the empty text reads back as the empty text. Nothing is ever deleted.
// Every write outside a WriteBatch reaches the disk before it returns,
// atomically (a new file is renamed over the old one), so a process killed
// during a write leaves the previous or the new store behind. A hand-damaged file reads as far as it
// parses and stays writable; its unreadable lines are dropped (a section
// line without "]" included, so the keys behind it stay in their section).
// Keys are case-sensitive. The folder is made 0700 and the file 0600: it
// holds user names, servers and protected passwords. A store that is there
// but not a regular file (a FIFO, a folder) reads as empty and is never
// written; so is one whose lock file is not a regular file, which still
// reads.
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

    struct Entry {
        QString section;
        QString key;
        QString value;
    };

    std::optional<QString> value(const QString& section, const QString& key) const;
    // Every key of the section and its value, read in one pass over the file.
    QHash<QString, QString> values(const QString& section) const;
    // False when the store could not be written (the old value stays).
    bool setValue(const QString& section, const QString& key, const QString& value);
    // Writes all entries in one step: afterwards the store holds all of them
    // or, when the write fails or the process dies during it, none of them.
    // False when the store could not be written or an entry has no section
    // or no key (then nothing is written).
    bool setValues(const QList<Entry>& entries);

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

    QString filePath() const { return m_path; }

    // Start-up care of the store's folder: makes it and the store private
    // to the user (a store made by an older version or by hand may be
    // readable by others) and removes the temporary files of writes that a
    // killed process left (our own pattern only, and only stale ones).
    void tidy() const;

    // Told of every write that did not reach the disk, with a message that
    // says which file and why. One handler for the process; {} removes it.
    // Returns the previous one.
    // Makes `folder` (its parents as usual) and leaves it open to the user
    // alone; an existing folder of the user's is tightened. False when it
    // is not there afterwards.
    static bool makePrivateFolder(const QString& folder);
    // Leaves a regular file of the user's open to the user alone (a 0644
    // file becomes 0600).
    static void makePrivateFile(const QString& file);

    using WriteFailedHandler = std::function<void(const QString& message)>;
    static WriteFailedHandler setWriteFailedHandler(WriteFailedHandler handler);
    // Hands a failed write of another stored file of the user's to the
    // handler, so every failed write reaches the user the same way.
    static void reportFailedWrite(const QString& message);

private:
    // Removes a lock file that a killed writer left empty.
    void clearAbandonedLock() const;
    // A line such as "[Broken" would move every key behind it into a
    // section of its own; it is dropped from the file. True when the file
    // had such lines and was written without them.
    bool dropUnclosedSectionLines() const;
    // The file through QSettings, after the repair above when it was needed.
    std::unique_ptr<QSettings> open() const;
    // False when the store is there but not a regular file: QSettings
    // would wait on a FIFO for ever.
    bool readable() const;
    // The same for writing, which takes the lock as well. `error` then says
    // which file it is.
    bool usable(QString* error = nullptr) const;
    bool write(const QList<Entry>& entries);
    // Why a write failed, naming the file.
    QString failure(const QString& cause) const;

    QString m_path;
};

} // namespace nb
