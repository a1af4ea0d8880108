#pragma once
#include <QDialog>
#include <QFont>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace nb {

class AgentOptions;

// The component's options: speech output, the word balloon and its font,
// sound effects, and speech input (listening, its key and tip). OK stores
// them for the user.
class PropertySheetWindow : public QDialog
{
    Q_OBJECT
public:
    explicit PropertySheetWindow(AgentOptions& options, QWidget* parent = nullptr);

    QCheckBox* speechOutput = nullptr;
    QCheckBox* balloon = nullptr;
    QCheckBox* soundEffects = nullptr;
    QPushButton* fontButton = nullptr;
    QLabel* fontSample = nullptr;
    QCheckBox* speechInput = nullptr;
    QComboBox* listeningKey = nullptr;
    QCheckBox* listeningTip = nullptr;

    // Reads the stored options into the controls.
    void reload();
    void accept() override;

private:
    void setFont_(const QFont& font);

    AgentOptions& m_options;
    QFont m_font;
};

} // namespace nb
