#pragma once
#include <QByteArray>
#include <QFile>
#include <QString>
#include <optional>

namespace nb {

// Stored files are outside input: any of them may have been replaced by a
// FIFO, a device or a folder. Opening a FIFO for reading waits for a writer
// for ever, so every file the program reads is opened without waiting and
// refused unless it is a regular file (after links are followed).
// `error`, when given, names the file and the reason; it stays empty when
// the file is simply not there.
namespace RegularFile {

// True when nothing is at `path` or it is a regular file. Looks without
// opening, for readers such as QSettings that open the file themselves.
bool absentOrRegular(const QString& path, QString* error = nullptr);

// Opens `file` (by its fileName()) for reading. False when it is missing,
// cannot be opened or is not a regular file.
bool open(QFile& file, QString* error = nullptr);

// The contents of a regular file of at most `cap` bytes.
std::optional<QByteArray> read(const QString& path, qint64 cap, QString* error = nullptr);

} // namespace RegularFile
} // namespace nb
