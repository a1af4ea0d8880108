#pragma once
#include "tests/app/character/ProgramFixture.h"

#include "app/character/ProgramCharacter.h"
#include "app/mail/MailCheck.h"

// The program started far enough for checks: settings window and tray window
// loaded, the character loaded (hidden), the speech texts and role
// animations at their defaults.
class CheckMailFixture : public ProgramFixture
{
protected:
    void SetUp() override;
    ProgramState& state() { return program().State; }
    void addAccount(const QString& server, const QString& user, const QString& password, int include = 1);
    void check() { program().Check().CheckMail(); }
    QStringList spoken() const;
};
