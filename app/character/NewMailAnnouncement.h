#pragma once
#include <QString>

class ProgramState;
struct NewMessage;

// The character reading out one sentence per message not announced before:
// its running number, sender and subject, between the reading animations.
// Everything goes to the character's queue; nothing here waits.
class NewMailAnnouncement {
public:
    explicit NewMailAnnouncement(ProgramState& state);

    void AnnounceNewMessages();

    // "<Speech6> <n> <Speech7> <From>, <Speech8>, <Subject>.", the sender and
    // the subject each cut to a few hundred characters: a header may be
    // hundreds of kilobytes, which would be spoken for hours.
    static QString DetailSentence(const ProgramState& state, int n, const NewMessage& mail);

private:
    ProgramState& m_state;
};
