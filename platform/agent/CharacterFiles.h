#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace nb {

// The files of a character folder, read as the outside input they are: a
// downloaded character may hold links leading elsewhere, FIFOs or devices,
// or artwork of any size. Only regular files inside the folder (after every
// link is followed) are opened, and never more than a cap is read.
class CharacterFiles
{
public:
    static constexpr qint64 ManifestCap = 4 * 1024 * 1024;
    // Far above any drawn character; a bigger SVG would take gigabytes to parse.
    static constexpr qint64 ArtworkCap = 8 * 1024 * 1024;
    static constexpr qint64 SoundCap = 8 * 1024 * 1024;

    explicit CharacterFiles(const QString& folder);

    // The folder's canonical path; empty when it is not there.
    const QString& root() const { return m_root; }

    // The canonical path of a file named relative to the folder, when it is
    // a regular file inside it of at most `cap` bytes; otherwise nothing,
    // with a reason in error.
    std::optional<QString> resolve(const QString& name, qint64 cap, QString* error) const;

    // A regular file's contents when it holds at most `cap` bytes. A FIFO or
    // device is refused without waiting for it.
    static std::optional<QByteArray> read(const QString& path, qint64 cap, QString* error = nullptr);

private:
    QString m_root;
};

} // namespace nb
