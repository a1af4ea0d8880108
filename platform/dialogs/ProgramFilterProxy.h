#pragma once
#include <QSortFilterProxyModel>
#include <QStringList>

class QFileInfo;

namespace nb::dialogs {

// Shows folders and the files that match the chosen filter entry. The
// pattern ExecutablesPattern stands for every executable file whatever its
// name, as a Linux program has no extension; an entry whose patterns are the
// Windows program extensions also shows every executable file.
class ProgramFilterProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Holds no ':', '|' or ';', which separate filter entries and patterns.
    static inline const QString ExecutablesPattern = QStringLiteral("<executable>");

    void setPatterns(const QStringList& patterns);
    const QStringList& patterns() const { return m_patterns; }
    bool acceptsExecutables() const { return m_executables; }

    static bool isProgramPatternList(const QStringList& patterns);
    // The test for one file. The view's rows are judged by what the file
    // system model's thread has already read, so no folder is read here.
    bool acceptsFile(const QString& path) const;
    bool acceptsFile(const QFileInfo& info) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    QStringList m_patterns;
    bool m_executables = false;
};

} // namespace nb::dialogs
