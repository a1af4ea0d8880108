// Writes the program's autostart entry as ticking "start at log-on" does, for
// the user given by XDG_CONFIG_HOME, from wherever this program lies.
#include "app/shell/AutostartEntry.h"
#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    AutostartEntry::CreateStartupShortcut();
    return 0;
}
