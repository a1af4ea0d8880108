#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// The pictures compiled into the program: the five tray pictures, the menu
// images by key, the about logo and the splash picture.
class ProgramIcons {
public:
    // 0 idle, 1 checking, 2 new mail, 3 online, 4 offline or failed log-in.
    static QIcon tray(int index);
    // "SETUP", "LAUNCH", "VIEW", "CHECK", "HELP", "ABOUT", "CANCEL", "EXIT".
    static QIcon menu(const QString& key);
    static QIcon window();
    static QPixmap logo();   // 128 x 47
    static QPixmap splash(); // 310 x 150
    // Resource path of a picture by file name (for tests).
    static QString path(const QString& file);
};
