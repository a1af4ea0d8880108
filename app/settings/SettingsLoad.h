#pragma once
#include <QString>

class ProgramState;
class SettingsWindow;

namespace ProgramSettings {

// Fills the settings window and the program-wide copies from the store.
// Mode "QUICK" (exactly) is the reload when the window closes; anything else
// is the full load of start-up, which also reads the accounts, the character
// position and the animation slots. Stops silently at a stored number that
// cannot be read, leaving what it applied so far.
void LoadSettings(ProgramState& state, SettingsWindow& form, const QString& mode);

} // namespace ProgramSettings
