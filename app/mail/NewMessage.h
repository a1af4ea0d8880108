#pragma once
#include <QString>

// One message found by a mail check.
struct NewMessage {
    QString Server;
    QString From;
    QString Subject;
    QString Date;
    QString Body;
    QString Size;
    QString AttachmentCount;
    QString ID;
};
