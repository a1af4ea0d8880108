/*
 * Builds a modal dialog with seven rows, each a label, a list of animation names and a Test
 * button, laid out in twips inside a hosted panel. The constructor ends with onLoad, which fills
 * the lists from the shared program state and then selects the stored or default name in each;
 * filling clears the selections, so that order matters. Apply writes the choices to the settings
 * and to RoleAnimations in the state. Apply, the close box and Escape all leave through the host's
 * unloadAnimationSetup, which runs onUnload, hides the dialog and deletes it later.
 */
#include "app/character/AnimationSetupWindow.h"
#include "runtime/forms/Accessibility.h"

#include "runtime/forms/IgnoreErrors.h"
#include "runtime/forms/TwipsGeometry.h"
#include "app/character/CharacterWindowHost.h"
#include "app/windows/WindowPlacement.h"
#include "app/windows/FieldColours.h"
#include "app/windows/HostedPanel.h"
#include "app/program/ProgramState.h"
#include "app/settings/ProgramSettings.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/agent/AgentControl.h"
#include "runtime/forms/MsgBox.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

void initCharacterForms();

using nb::attempt;

AnimationSetupWindow::AnimationSetupWindow(CharacterWindowHost& host)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint)
    , m_host(host)
{
    initCharacterForms();
    setObjectName(QStringLiteral("AnimationSetupWindow"));
    setWindowTitle(QStringLiteral("Character Setup"));
    setModal(true);
    setFixedSize(nb::Twips::toPixelsX(5115), nb::Twips::toPixelsY(4485));

    framePanel = std::make_unique<HostedPanel>(this, QStringLiteral("framePanel"),
                                              QStringLiteral(":/nimbrelle/forms/AnimationSetupWindow.frame.bag"));
    nb::placeTwips(framePanel->widget(), 60, 60, 4995, 4365);
    QWidget* fra = framePanel->widget();

    chooseCharacterButton = new QPushButton(QStringLiteral("&Choose Character"), fra);
    chooseCharacterButton->setObjectName(QStringLiteral("chooseCharacterButton"));
    nb::placeTwips(chooseCharacterButton, 1500, 300, 2400, 345);
    for (int i = 0; i < 7; ++i) {
        // Rows are 420 twips apart and 315 high: row 0 starts at 780, row 6 at 780 + 6 * 420 =
        // 3300 and ends at 3615, just above the Apply and Defaults buttons at 3780.
        const int top = 780 + i * 420;
        roleLabels[i] = new QLabel(Labels[i], fra);
        roleLabels[i]->setObjectName(QStringLiteral("roleLabels%1").arg(i));
        roleLabels[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        nb::placeTwips(roleLabels[i], 120, top, 1320, 315);
        roleBoxes[i] = new QComboBox(fra);
        roleBoxes[i]->setObjectName(QStringLiteral("roleBoxes%1").arg(i));
        roleBoxes[i]->setEditable(false);
        nb::placeTwips(roleBoxes[i], 1500, top, 2400, 315);
        // Without a translated colour the list keeps its palette. Both roles are set because the
        // style decides which of them paints a list that is not editable.
        if (const auto c = nb::OleColor::translate(FieldColours::List, roleBoxes[i]->palette())) {
            QPalette p = roleBoxes[i]->palette();
            p.setColor(QPalette::Base, *c);
            p.setColor(QPalette::Button, *c);
            roleBoxes[i]->setPalette(p);
        }
        testButtons[i] = new QPushButton(QStringLiteral("Test"), fra);
        testButtons[i]->setObjectName(QStringLiteral("testButtons%1").arg(i));
        nb::placeTwips(testButtons[i], 3960, top, 900, 315);
        // The row number is captured by value, so each button keeps its own after the loop has
        // moved on.
        connect(testButtons[i], &QPushButton::clicked, this, [this, i] { onTestButtonsClicked(i); });
        nb::nameByLabel(roleLabels[i], roleBoxes[i]);
        testButtons[i]->setAccessibleName(QStringLiteral("Test ") + nb::labelName(Labels[i]));
    }
    applyButton = new QPushButton(QStringLiteral("&Apply"), fra);
    applyButton->setObjectName(QStringLiteral("applyButton"));
    nb::placeTwips(applyButton, 1500, 3780, 1140, 375);
    defaultsButton = new QPushButton(QStringLiteral("&Defaults"), fra);
    defaultsButton->setObjectName(QStringLiteral("defaultsButton"));
    nb::placeTwips(defaultsButton, 2760, 3780, 1140, 375);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a list would
    // then press one of them.
    for (QPushButton* b : fra->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The frame's bold caption font is its own, not its controls'.
    QFont own = font();
    // Setting the values the font already has marks them as explicitly set. A child takes unset
    // font attributes from its parent, so without these two lines the panel's bold could still
    // come through.
    own.setWeight(font().weight());
    own.setItalic(font().italic());
    for (QWidget* w : fra->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setFont(own);

    connect(chooseCharacterButton, &QPushButton::clicked, this, [this] { onChooseCharacterButtonClicked(); });
    connect(applyButton, &QPushButton::clicked, this, [this] { onApplyButtonClicked(); });
    connect(defaultsButton, &QPushButton::clicked, this, [this] { onDefaultsButtonClicked(); });

    // Has to come last, as it works on the lists built above.
    onLoad();
}

AnimationSetupWindow::~AnimationSetupWindow() = default;

void AnimationSetupWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    WindowPlacement::centreOnScreen(this);
}

void AnimationSetupWindow::onLoad()
{
    // The lists are filled first, since setListText can only select a name that is already there.
    // Each slot is then read in an attempt of its own, so one failure does not cost the others
    // their selection.
    attempt([this] { LoadAnimations(); });
    for (int i = 0; i < 7; ++i)
        attempt([&] {
            setListText(i, ProgramSettings::ReadSetting(QStringLiteral("Setup"), QStringLiteral("Anim%1").arg(i),
                                               DefaultNames[i]));
        });
}

void AnimationSetupWindow::LoadAnimations()
{
    for (QComboBox* c : roleBoxes)
        c->clear();
    const QStringList& names = m_host.state().CharacterAnimations;
    // The first and last elements are empty placeholders and are left out: {"", "Wave", "Read",
    // ""} adds indexes 1 and 2, and a list of two or fewer adds nothing.
    for (qsizetype j = 1; j + 1 < names.size(); ++j)
        for (QComboBox* c : roleBoxes)
            c->addItem(names.at(j));
    // Filled lists start without a choice.
    for (QComboBox* c : roleBoxes)
        c->setCurrentIndex(-1);
}

void AnimationSetupWindow::setListText(int i, const QString& name)
{
    // The whole name has to match, case included: "wave" does not select "Wave".
    const int at = roleBoxes[i]->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        roleBoxes[i]->setCurrentIndex(at);
}

void AnimationSetupWindow::onTestButtonsClicked(int Index)
{
    ProgramState& s = m_host.state();
    if (!s.CharacterLoaded || !s.Character)
        return;
    nb::AgentCharacter* c = s.Character;
    // A visible character is stopped so the test plays at once instead of after what is already
    // queued. Play has its own attempt and is tried even if Show or Stop fails.
    attempt([&] {
        if (!c->Visible())
            c->Show();
        else
            c->Stop();
    });
    // A slot without a choice, or a name the character lacks, plays nothing.
    attempt([&] { c->Play(roleBoxes[Index]->currentText()); });
}

void AnimationSetupWindow::onDefaultsButtonClicked()
{
    // Changes only the lists; nothing is stored until Apply. A default the character lacks leaves
    // that row's present choice.
    for (int i = 0; i < 7; ++i)
        attempt([&] { setListText(i, DefaultNames[i]); });
}

void AnimationSetupWindow::onChooseCharacterButtonClicked()
{
    ProgramState& s = m_host.state();
    attempt([&] {
        // A hidden character is brought into view before the properties open; failing to show it
        // does not keep them from opening.
        if (s.CharacterLoaded && s.Character && !s.Character->Visible())
            s.Character->Show();
    });
    attempt([&] {
        if (nb::AgentControl* agent = m_host.characterControl())
            agent->ShowDefaultCharacterProperties();
    });
}

void AnimationSetupWindow::onApplyButtonClicked()
{
    // Checked for all rows before anything is written, so an incomplete set leaves settings and
    // state untouched and the dialog open.
    for (QComboBox* c : roleBoxes)
        if (c->currentIndex() < 0) {
            nb::MsgBox::show(QStringLiteral("Not all animations have been set!"), nb::MsgBox::Exclamation,
                             QStringLiteral("Warning"), this);
            return;
        }
    // The keys Anim0 to Anim6 are the ones onLoad reads back.
    for (int i = 0; i < 7; ++i)
        ProgramSettings::WriteSetting(QStringLiteral("Setup"), QStringLiteral("Anim%1").arg(i), roleBoxes[i]->currentText());
    ProgramState& s = m_host.state();
    for (int i = 0; i < 7; ++i)
        s.RoleAnimations[i] = roleBoxes[i]->currentText();
    // Null without a loaded character; the choices are still stored, and only the stop and the
    // name update below are skipped.
    nb::AgentCharacter* c = s.CharacterLoaded ? s.Character : nullptr;
    // Ends a test animation that may still be playing.
    attempt([&] {
        if (c && c->Visible())
            c->Stop();
    });
    attempt([&] {
        if (c)
            m_host.showCharacterName(c->Name().toUpper());
    });
    // Kept as the last step: the window is out of its slot and due for deletion afterwards, though
    // it lives until control returns to the event loop.
    m_host.unloadAnimationSetup();
}

void AnimationSetupWindow::onUnload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Runs after a cancel as well as after Apply, so a slot that was never chosen still gets a
    // name: "" becomes "RestPose", while "Wave" stays.
    for (QString& slot : m_host.state().RoleAnimations)
        if (slot.isEmpty())
            slot = QStringLiteral("RestPose");
}

void AnimationSetupWindow::closeEvent(QCloseEvent* event)
{
    // Nothing is saved here, so choices not applied are lost with the window.
    event->accept();
    m_host.unloadAnimationSetup();
}

void AnimationSetupWindow::reject()
{
    // The base reject is not called: the unload hides the dialog, and hiding it is what ends its
    // exec.
    m_host.unloadAnimationSetup();
}
