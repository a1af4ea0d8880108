#pragma once
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class ProgramWindows;
class ProgramState;
namespace nb {
class AgentControl;
class AgentUserInput;
}

// The program's desktop character: loaded once under "Genie" with its six
// commands, the program's view of it (loaded flag, size at load, animation
// names, saved position, idle flag) and the answers to the character
// control's events.
class ProgramCharacter : public QObject {
    Q_OBJECT
public:
    static inline const QString CharacterID = QStringLiteral("Genie");

    // What the events start elsewhere; one left unset does nothing.
    struct Calls {
        std::function<void()> CheckMail;
        std::function<void()> ExitProgram;
        std::function<void()> FinishExit;    // the exit's finishing steps, from the unload of the character
        std::function<void()> ShowHelp;      // HelpWindow, modal
        std::function<void()> ShowLastQuote; // LastQuoteWindow, without waiting
        std::function<void()> ShowQuoteList; // QuoteListWindow, without waiting
        // AnimationSetupWindow's LoadAnimations and its seven default role names.
        std::function<void()> LoadAnimations;
    };

    ProgramCharacter(ProgramState& state, ProgramWindows& forms, QObject* parent = nullptr);
    ~ProgramCharacter() override;

    // Any failure shows "It seems MS-Agent is not installed on this system!",
    // the help window and "The program will now exit!", then exits.
    void LoadAgentCharacter();
    // To CharacterX, CharacterY when both lie on a screen of the desktop.
    void MoveCharacterToSavedPosition();
    // CharacterAnimations afresh from the character's animation names.
    void RebuildCharAnimations();

    void onCharacterCommand(const nb::AgentUserInput& UserInput);
    void onCharacterDoubleClick();
    void Agent_DefaultCharacterChange();
    void Agent_DragComplete();
    void onCharacterHide();
    void Agent_IdleStart();

    Calls calls;

    // How long "Shall I go?" waits for the exit's phrase to be said again.
    static constexpr int kExitQuestionMs = 8000;
    // "Shall I go?" was asked and waits for its answer.
    bool isAskingToExit() const;

private:
    void connectControl(nb::AgentControl* control);
    void loadFailed();

    ProgramState& m_state;
    ProgramWindows& m_forms;
    QPointer<nb::AgentControl> m_connected;
    // A heard "end nimbrelle" only asks: a misheard phrase must not end the
    // program with nothing to undo. Running while the question is open.
    QTimer m_exitQuestion;
};
