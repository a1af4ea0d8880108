#include "platform/dialogs/ProgramFilterProxy.h"

#include <QFileInfo>
#include <QFileSystemModel>
#include <QRegularExpression>

namespace nb::dialogs {

bool ProgramFilterProxy::isProgramPatternList(const QStringList& patterns)
{
    static const QStringList programs = {QStringLiteral("*.exe"), QStringLiteral("*.com"), QStringLiteral("*.bat"),
                                         QStringLiteral("*.cmd")};
    // Without this an empty list would pass the loop and count as a program filter.
    if (patterns.isEmpty())
        return false;
    for (const QString& p : patterns) {
        // One other pattern is enough to refuse: "*.exe;*.bat" qualifies, "*.exe;*.txt" does not.
        if (!programs.contains(p.trimmed(), Qt::CaseInsensitive))
            return false;
    }
    return true;
}

void ProgramFilterProxy::setPatterns(const QStringList& patterns)
{
    m_patterns = patterns;
    m_executables = isProgramPatternList(patterns) || patterns.contains(ExecutablesPattern);
    invalidateFilter();
}

bool ProgramFilterProxy::acceptsFile(const QString& path) const
{
    return acceptsFile(QFileInfo(path));
}

bool ProgramFilterProxy::acceptsFile(const QFileInfo& info) const
{
    if (m_executables && info.isFile() && info.isExecutable())
        return true;
    const QString name = info.fileName();
    for (const QString& p : m_patterns) {
        const QString wild = p.trimmed();
        if (wild.isEmpty() || wild == ExecutablesPattern)
            continue;
        // Windows matches file patterns without regard to case.
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(wild),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(name).hasMatch())
            return true;
    }
    return false;
}

bool ProgramFilterProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    auto* fs = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!fs)
        return true;
    const QModelIndex idx = fs->index(sourceRow, 0, sourceParent);
    if (fs->isDir(idx))
        return true;
    // The model's own record of the file (its thread read it), not a new
    // look at a folder that may not answer.
    return acceptsFile(fs->fileInfo(idx));
}

} // namespace nb::dialogs
