#pragma once
#include "app/windows/HostedPanel.h"

#include <QDialog>
#include <memory>

class ProgramState;
class QComboBox;
class QLabel;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The account dialog: adds an account (description box enabled) or changes
// the selected one (description box disabled). Made afresh for every use.
class AccountDialog : public QDialog
{
    Q_OBJECT
public:
    // Edits the account list of `state`, which `accountBox` shows; modal over `owner`.
    AccountDialog(QWidget& owner, ProgramState& state, QComboBox& accountBox);
    ~AccountDialog() override;

    std::unique_ptr<HostedPanel> framePanel;
    QLineEdit* descriptionEdit = nullptr;
    QLineEdit* serverEdit = nullptr;
    QLineEdit* userNameEdit = nullptr;
    QLineEdit* passwordEdit = nullptr;
    QCheckBox* includeBox = nullptr;
    QLabel* clearTextLabel = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

    void onOkButtonClicked();
    void onCancelButtonClicked();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    ProgramState& m_state;
    QComboBox& m_accountBox;
};
