#pragma once
#include "app/core/GlimmetPanel.h"

#include <QDialog>
#include <memory>

class frmMain;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The account dialog: adds an account (description box enabled) or changes
// the selected one (description box disabled). Made afresh for every use.
class frmServerSetup : public QDialog
{
    Q_OBJECT
public:
    explicit frmServerSetup(frmMain& owner);
    ~frmServerSetup() override;

    std::unique_ptr<GlimmetPanel> Glimmet1;
    QLineEdit* txtDescription = nullptr;
    QLineEdit* txtPOP3Server = nullptr;
    QLineEdit* txtUsername = nullptr;
    QLineEdit* txtPassword = nullptr;
    QCheckBox* chkInclude = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    frmMain& m_main;
};
