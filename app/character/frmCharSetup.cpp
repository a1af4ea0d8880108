/*
 * Runs the modal dialog that gives each of seven slots an animation, moving the names between the
 * settings store, the combo boxes and ProgramState. The constructor builds the controls and ends
 * with Form_Load, which fills the lists before selecting the stored names, since only a listed
 * name can be selected. Test plays the current choice without storing it. Apply writes the
 * settings and the running state, then has CharacterForms unload the dialog; the close box and
 * Escape ask for the same unload without writing.
 */
#include "app/character/frmCharSetup.h"
#include "runtime/forms/Accessibility.h"

#include "runtime/forms/IgnoreErrors.h"
#include "runtime/forms/TwipsGeometry.h"
#include "app/character/CharacterForms.h"
#include "app/core/FormPlacement.h"
#include "app/core/GlimmetPanel.h"
#include "app/core/LoadedForms.h"
#include "app/core/ProgramState.h"
#include "app/core/frmMain.h"
#include "app/core/modReg.h"
#include "platform/agent/AgentCharacter.h"
#include "platform/agent/AgentControl.h"
#include "runtime/forms/MsgBox.h"
#include "runtime/values/OleColor.h"
#include "runtime/values/Twips.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

// Defined in frmSpeak.cpp and shared by both dialogs.
void initCharacterForms();

using nb::attempt;

frmCharSetup::frmCharSetup(CharacterForms& forms)
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint)
    , m_forms(forms)
{
    // Registers the compiled-in form resources, so it has to run before GlimmetPanel is given its
    // ":/nimbrelle" path below.
    initCharacterForms();
    setObjectName(QStringLiteral("frmCharSetup"));
    setWindowTitle(QStringLiteral("Character Setup"));
    setModal(true);
    setFixedSize(nb::Twips::toPixelsX(5115), nb::Twips::toPixelsY(4485));

    Glimmet1 = std::make_unique<GlimmetPanel>(this, QStringLiteral("Glimmet1"),
                                              QStringLiteral(":/nimbrelle/forms/frmCharSetup.Glimmet1.bag"));
    nb::placeTwips(Glimmet1->widget(), 60, 60, 4995, 4365);
    QWidget* fra = Glimmet1->widget();

    cmdChooseCharacter = new QPushButton(QStringLiteral("&Choose Character"), fra);
    cmdChooseCharacter->setObjectName(QStringLiteral("cmdChooseCharacter"));
    nb::placeTwips(cmdChooseCharacter, 1500, 300, 2400, 345);
    for (int i = 0; i < 7; ++i) {
        // Rows are 420 twips apart: slot 0 starts at 780 and slot 6 at 780 + 6 * 420 = 3300. That
        // last row ends at 3615, just above the buttons at 3780.
        const int top = 780 + i * 420;
        lblAnim[i] = new QLabel(Labels[i], fra);
        lblAnim[i]->setObjectName(QStringLiteral("lblAnim%1").arg(i));
        lblAnim[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        nb::placeTwips(lblAnim[i], 120, top, 1320, 315);
        cmbAnim[i] = new QComboBox(fra);
        cmbAnim[i]->setObjectName(QStringLiteral("cmbAnim%1").arg(i));
        cmbAnim[i]->setEditable(false);
        nb::placeTwips(cmbAnim[i], 1500, top, 2400, 315);
        // A colour that cannot be translated leaves the list with its normal palette.
        if (const auto c = nb::OleColor::translate(frmMain::ListColour, cmbAnim[i]->palette())) {
            QPalette p = cmbAnim[i]->palette();
            p.setColor(QPalette::Base, *c);
            p.setColor(QPalette::Button, *c);
            cmbAnim[i]->setPalette(p);
        }
        cmdTest[i] = new QPushButton(QStringLiteral("Test"), fra);
        cmdTest[i]->setObjectName(QStringLiteral("cmdTest%1").arg(i));
        nb::placeTwips(cmdTest[i], 3960, top, 900, 315);
        // The row number is captured by value, so each button keeps its own slot after the loop
        // has ended.
        connect(cmdTest[i], &QPushButton::clicked, this, [this, i] { cmdTest_Click(i); });
        nb::nameByLabel(lblAnim[i], cmbAnim[i]);
        cmdTest[i]->setAccessibleName(QStringLiteral("Test ") + nb::labelName(Labels[i]));
    }
    cmdSave = new QPushButton(QStringLiteral("&Apply"), fra);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    nb::placeTwips(cmdSave, 1500, 3780, 1140, 375);
    cmdDefaults = new QPushButton(QStringLiteral("&Defaults"), fra);
    cmdDefaults->setObjectName(QStringLiteral("cmdDefaults"));
    nb::placeTwips(cmdDefaults, 2760, 3780, 1140, 375);
    // Qt makes push buttons in a dialog auto-default, so without this Enter could press one of
    // them.
    for (QPushButton* b : fra->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The frame's bold caption font is its own, not its controls'.
    QFont own = font();
    // The values stay the same, but setting them marks weight and slant as explicit in the QFont.
    // Qt then no longer takes these two from the parent frame.
    own.setWeight(font().weight());
    own.setItalic(font().italic());
    for (QWidget* w : fra->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setFont(own);

    connect(cmdChooseCharacter, &QPushButton::clicked, this, [this] { cmdChooseCharacter_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDefaults, &QPushButton::clicked, this, [this] { cmdDefaults_Click(); });

    // Comes last because it works on the combo boxes created above.
    Form_Load();
}

frmCharSetup::~frmCharSetup() = default;

void frmCharSetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormPlacement::centreOnScreen(this);
}

void frmCharSetup::Form_Load()
{
    attempt([this] { LoadAnimations(); });
    for (int i = 0; i < 7; ++i)
        attempt([&] {
            setListText(i, modReg::ReadSetting(QStringLiteral("Setup"), QStringLiteral("Anim%1").arg(i),
                                               DefaultNames[i]));
        });
}

// Qt selects the first item added to an empty combo box, which is why the selection is cleared at
// the end. Otherwise a stored name that is not in the list would show up as a choice of the first
// animation, and cmdSave_Click would accept it.
void frmCharSetup::LoadAnimations()
{
    for (QComboBox* c : cmbAnim)
        c->clear();
    const QStringList& names = m_forms.State.CharAnimations;
    for (qsizetype j = 1; j + 1 < names.size(); ++j)
        for (QComboBox* c : cmbAnim)
            c->addItem(names.at(j));
    // Filled lists start without a choice.
    for (QComboBox* c : cmbAnim)
        c->setCurrentIndex(-1);
}

void frmCharSetup::setListText(int i, const QString& name)
{
    // The whole name must match, including its case: "wave" does not select "Wave".
    const int at = cmbAnim[i]->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (at >= 0)
        cmbAnim[i]->setCurrentIndex(at);
}

void frmCharSetup::cmdTest_Click(int Index)
{
    ProgramState& s = m_forms.State;
    if (!s.CharacterLoaded || !s.Character)
        return;
    nb::AgentCharacter* c = s.Character;
    // Play has its own attempt below, so it is still tried when showing or stopping the character
    // fails.
    attempt([&] {
        if (!c->Visible())
            c->Show();
        else
            c->Stop();
    });
    // A slot without a choice, or a name the character lacks, plays nothing.
    attempt([&] { c->Play(cmbAnim[Index]->currentText()); });
}

// Changes only the lists; the settings and ProgramState keep their values until Apply.
void frmCharSetup::cmdDefaults_Click()
{
    for (int i = 0; i < 7; ++i)
        attempt([&] { setListText(i, DefaultNames[i]); });
}

void frmCharSetup::cmdChooseCharacter_Click()
{
    ProgramState& s = m_forms.State;
    attempt([&] {
        if (s.CharacterLoaded && s.Character && !s.Character->Visible())
            s.Character->Show();
    });
    // Does not depend on a loaded character: the properties are asked for whenever there is an
    // agent control.
    attempt([&] {
        if (nb::AgentControl* agent = m_forms.Forms.Agent())
            agent->ShowDefaultCharacterProperties();
    });
}

void frmCharSetup::cmdSave_Click()
{
    // All seven lists are checked before the first write, so an incomplete set is refused without
    // storing part of it.
    for (QComboBox* c : cmbAnim)
        if (c->currentIndex() < 0) {
            nb::MsgBox::show(QStringLiteral("Not all animations have been set!"), nb::MsgBox::Exclamation,
                             QStringLiteral("Warning"), this);
            return;
        }
    for (int i = 0; i < 7; ++i)
        modReg::WriteSetting(QStringLiteral("Setup"), QStringLiteral("Anim%1").arg(i), cmbAnim[i]->currentText());
    ProgramState& s = m_forms.State;
    // The running state is updated along with the settings, so the new names are in ProgramState
    // without reading the store again.
    for (int i = 0; i < 7; ++i)
        s.Anim[i] = cmbAnim[i]->currentText();
    // Null when no character is loaded; the choices are stored all the same, and only stopping the
    // character and updating the name label are skipped.
    nb::AgentCharacter* c = s.CharacterLoaded ? s.Character : nullptr;
    attempt([&] {
        if (c && c->Visible())
            c->Stop();
    });
    attempt([&] {
        if (c)
            if (frmMain* main = m_forms.Forms.Main())
                main->lblCharname->setText(c->Name().toUpper());
    });
    m_forms.UnloadCharSetup();
}

void frmCharSetup::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Works on the state and not on the lists, so choices that were not applied are not picked up,
    // and slots that already hold a name keep it.
    for (QString& slot : m_forms.State.Anim)
        if (slot.isEmpty())
            slot = QStringLiteral("RestPose");
}

// The base closeEvent is left out on purpose of order: in QDialog it calls reject(), which would
// ask for the unload a second time.
void frmCharSetup::closeEvent(QCloseEvent* event)
{
    event->accept();
    m_forms.UnloadCharSetup();
}

void frmCharSetup::reject()
{
    m_forms.UnloadCharSetup();
}
