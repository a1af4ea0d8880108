#pragma once
#include "app/core/ProgramState.h"

#include <QDialog>
#include <QString>
#include <array>
#include <memory>

class CharacterForms;
class GlimmetPanel;
class QComboBox;
class QLabel;
class QPushButton;

// "Character Setup": which of the character's animations plays each of the
// seven roles (slots Anim0..Anim6), tried with Test, reset with Defaults and
// stored with Apply. The close box cancels.
class frmCharSetup : public QDialog {
    Q_OBJECT
public:
    explicit frmCharSetup(CharacterForms& forms);
    ~frmCharSetup() override;

    static inline const std::array<QString, 7>& DefaultNames = ProgramState::DefaultAnim;
    static inline const std::array<QString, 7> Labels = {
        QStringLiteral("Wave :"),       QStringLiteral("Congratulate :"), QStringLiteral("Read :"),
        QStringLiteral("ReadReturn :"), QStringLiteral("Processing :"),   QStringLiteral("Announce :"),
        QStringLiteral("RestPose :")};

    std::unique_ptr<GlimmetPanel> Glimmet1;
    QPushButton* cmdChooseCharacter = nullptr;
    std::array<QLabel*, 7> lblAnim{};
    std::array<QComboBox*, 7> cmbAnim{};
    std::array<QPushButton*, 7> cmdTest{};
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdDefaults = nullptr;

    void Form_Load();
    // Every list afresh with all of CharAnimations' names.
    void LoadAnimations();
    // Selects `name` in list i; a name the list lacks leaves its selection.
    void setListText(int i, const QString& name);
    void cmdTest_Click(int Index);
    void cmdDefaults_Click();
    void cmdChooseCharacter_Click();
    void cmdSave_Click();
    // Empty slots in use become "RestPose"; runs once.
    void Form_Unload();

    // Escape: the same as the close box (unloaded, not only hidden).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CharacterForms& m_forms;
    bool m_unloaded = false;
};
