#pragma once
#include <functional>

class ProgramState;
class RandomDraw;

// What silly mode does with the character: switched on, it shows it; every
// tick of sillyTimer stops it and then plays one of its animations, walks it
// somewhere, grows or shrinks it, has it read a quote or does nothing, by a
// random draw; switched off from the tray, it puts the character back.
class SillyActions {
public:
    // `moveToSavedPosition`: the character's MoveCharacterToSavedPosition.
    SillyActions(ProgramState& state, RandomDraw& random, std::function<void()> moveToSavedPosition = {});

    // False when there is no character: sillyTimer then stays off.
    bool StartSillyMode();
    // After the tray item's mark and sillyTimer are off: the size of load, the
    // saved position, Stop, and Hide when it was hidden before.
    void StopSillyMode();
    void onSillyTimerTimeout();

    // The draw's ranges, for U = the upper bound of CharacterAnimations.
    enum class Action { Nothing, Animation, Move, Resize, Quote };
    static Action actionFor(int r, int U);

private:
    void move();
    void resize();
    void quote();

    ProgramState& m_state;
    RandomDraw& m_random;
    std::function<void()> m_moveToSavedPosition;
};
