#pragma once
#include "app/program/ProgramState.h"

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class CharacterWindowHost;
class HostedPanel;
class QComboBox;
class QLabel;
class QPushButton;

// "Character Setup": which of the character's animations plays each of the
// seven roles (slots Anim0..Anim6), tried with Test, reset with Defaults and
// stored with Apply. The close box cancels.
class AnimationSetupWindow : public QDialog {
    Q_OBJECT
public:
    explicit AnimationSetupWindow(CharacterWindowHost& host);
    ~AnimationSetupWindow() override;

    static inline const std::array<QString, 7>& DefaultNames = ProgramState::DefaultRoleAnimations;
    static inline const std::array<QString, 7> Labels = {
        QStringLiteral("Wave :"),       QStringLiteral("Congratulate :"), QStringLiteral("Read :"),
        QStringLiteral("ReadReturn :"), QStringLiteral("Processing :"),   QStringLiteral("Announce :"),
        QStringLiteral("RestPose :")};

    std::unique_ptr<HostedPanel> framePanel;
    QPushButton* chooseCharacterButton = nullptr;
    std::array<QLabel*, 7> roleLabels{};
    std::array<QComboBox*, 7> roleBoxes{};
    std::array<QPushButton*, 7> testButtons{};
    QPushButton* applyButton = nullptr;
    QPushButton* defaultsButton = nullptr;

    void onLoad();
    // Every list afresh with all of CharacterAnimations' names.
    void LoadAnimations();
    // Selects `name` in list i; a name the list lacks leaves its selection.
    void setListText(int i, const QString& name);
    void onTestButtonsClicked(int Index);
    void onDefaultsButtonClicked();
    void onChooseCharacterButtonClicked();
    void onApplyButtonClicked();
    // Empty slots in use become "RestPose"; runs once.
    void onUnload();

    // Escape: the same as the close box (unloaded, not only hidden).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CharacterWindowHost& m_host;
    bool m_unloaded = false;
};
