#pragma once
#include <QSortFilterProxyModel>
#include <QStringList>

namespace nb::dialogs {

// Shows folders and the files that match the chosen filter entry. An entry
// whose patterns are the Windows program extensions also shows every
// executable file, because on Linux that is what a program file is.
class ProgramFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void setPatterns(const QStringList& patterns);
    const QStringList& patterns() const { return m_patterns; }
    bool acceptsExecutables() const { return m_executables; }

    static bool isProgramPatternList(const QStringList& patterns);
    // The test for one file, used by the view and by the dialog's accept.
    bool acceptsFile(const QString& path) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QStringList m_patterns;
    bool m_executables = false;
};

} // namespace nb::dialogs
