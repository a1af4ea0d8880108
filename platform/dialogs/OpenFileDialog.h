#pragma once
#include "platform/dialogs/OpenFileName.h"

#include <QFileDialog>
#include <QStringList>
#include <utility>
#include <vector>

namespace nb::dialogs {

class ProgramFilterProxy;

// The open-file dialog, driven by an open-file record. Qt's own dialog is
// used (not a native one) so the program filter can also show executables.
class OpenFileDialog : public QFileDialog
{
    Q_OBJECT
public:
    // Shows the dialog modally. True when a file was chosen; the record then
    // holds the chosen path, its name, the filter index and the flags.
    static bool getOpenFileName(OpenFileName& ofn);

    // Splits a NUL-separated filter into (description, patterns) pairs.
    static std::vector<std::pair<QString, QStringList>> parseFilter(const QString& filter);

    explicit OpenFileDialog(const OpenFileName& ofn);
    int filterIndex() const; // 1-based

    void accept() override;

private:
    void applyFilter(int index);
    // Widens the detail view's columns to their headings and contents.
    void fitColumns();

    std::vector<std::pair<QString, QStringList>> m_filters;
    QStringList m_qtFilters;
    ProgramFilterProxy* m_proxy = nullptr;
    QString m_defExt;
    int m_index = 0;
};

} // namespace nb::dialogs
