#pragma once
#include <QString>

// One message found by a mail check.
struct clsNewMail {
    QString Server;
    QString From;
    QString Subject;
    QString mDate;
    QString Body;
    QString Size;
    QString NumATT;
    QString ID;
};
