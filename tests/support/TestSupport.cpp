/*
 * Takes test folders from environment variables, falling back to the temporary folder for output
 * and to the parent of the working directory for sources.
 */
#include "tests/support/TestSupport.h"

#include <QDir>

namespace nbtest {

QString outputDir(const QString& sub)
{
    QString base = qEnvironmentVariable("NB_TEST_OUTPUT");
    if (base.isEmpty())
        base = QDir::temp().filePath(QStringLiteral("nimbrelle-test-output"));
    const QString path = QDir(base).filePath(sub);
    QDir().mkpath(path);
    return path;
}

QString sourceDir()
{
    return qEnvironmentVariable("NB_SOURCE_DIR", QStringLiteral(".."));
}

} // namespace nbtest
