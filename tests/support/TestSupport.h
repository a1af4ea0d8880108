#pragma once
#include <QString>

namespace nbtest {

// Folder for pictures and logs a test leaves behind for people to look at
// ($NB_TEST_OUTPUT/<sub>, created on demand).
QString outputDir(const QString& sub);

// The source tree, for fixtures kept beside the tests.
QString sourceDir();

} // namespace nbtest
