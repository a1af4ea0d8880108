#pragma once
#include <QString>

class ProgramState;
namespace nb { class OutlookFolder; }

// The "Check Outlook" source of a mail check: the unread items of the desktop
// mail client's inbox (the profile of that name, else its default one)
// become "Outlook Mail" records unless their ID is already known. Pending
// events are processed after every item. Never fails and never reports;
// TrayState becomes 3 whatever the log-on gave.
class MailClientCheck {
public:
    static void CheckOutlook(ProgramState& state, const QString& profile);
    // True when the folder has at least one item; false for none or no folder.
    static bool FolderHasItems(const nb::OutlookFolder* folder);
};
