#include "tests/app/character/ProgramFixture.h"

#include "app/character/ProgramCharacter.h"
#include "app/character/NewMailAnnouncement.h"
#include "app/core/KnownIds.h"
#include "app/core/frmMain.h"

namespace {

class Announcement : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramState& s = program().State;
        s.Speech = {"Hi", "Bye", "", "You have 1 new message!", "You have", "new messages!", "Message", "is from",
                    "about"};
        s.Anim = {"Wave", "Congratulate", "Read", "ReadReturn", "Processing", "Announce", "RestPose"};
        program().Forms.Main();
        program().Character().LoadAgentCharacter();
        ASSERT_TRUE(s.CharacterLoaded);
        agent()->log.clear();
    }
    void add(const QString& id, const QString& from, const QString& subject)
    {
        clsNewMail m;
        m.ID = id;
        m.From = from;
        m.Subject = subject;
        program().State.NewMessages.Add(m);
    }
    void announce() { NewMailAnnouncement(program().State).AnnounceNewMessages(); }
};

TEST_F(Announcement, TellsOnlyTheUnknownMessagesNumberedFromOne)
{
    add("a", "Ann", "First");
    add("b", "Bob", "Second");
    add("c", "Cy", "Third");
    KnownIds::Add(program().State, "b");
    announce();
    EXPECT_EQ(agent()->log, (QStringList{"Show", "Play Read", "Speak Message 1 is from Ann, about, First.",
                                         "Speak Message 2 is from Cy, about, Third.", "Play ReadReturn",
                                         "Play RestPose"}));
}

TEST_F(Announcement, AllKnownStillReturnsAndRestsAndHides)
{
    program().State.AutoHide = true;
    add("a", "Ann", "First");
    KnownIds::Add(program().State, "a");
    genie()->visible = true;
    announce();
    EXPECT_EQ(agent()->log, (QStringList{"Play ReadReturn", "Play RestPose", "Hide"}));
}

TEST_F(Announcement, EmptyListOnlyShowsTheCharacter)
{
    announce();
    EXPECT_EQ(agent()->log, QStringList{"Show"});
}

TEST_F(Announcement, EmptyFieldsAndTextsKeepTheirSeparators)
{
    add("a", "", "");
    announce();
    EXPECT_TRUE(agent()->log.contains("Speak Message 1 is from , about, ."));
    agent()->log.clear();
    program().State.Speech[6].clear();
    program().State.Speech[7].clear();
    program().State.Speech[8].clear();
    program().State.KnownIDs.Clear();
    announce();
    EXPECT_TRUE(agent()->log.contains("Speak  1  , , .")) << agent()->log.join('\n').toStdString();
}

TEST_F(Announcement, NotLoadedShowsOnlyTheMessage)
{
    program().State.CharacterLoaded = false;
    add("a", "Ann", "First");
    announce();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().prompt, "Agent is not loaded!");
    EXPECT_EQ(boxes.last().title, "Error");
    EXPECT_EQ(boxes.last().icon(), nb::MsgBox::Information);
    EXPECT_TRUE(agent()->log.isEmpty());
}

TEST_F(Announcement, ARefusedRequestEndsItKeepingWhatWasQueued)
{
    add("a", "Ann", "First");
    add("b", "Bob", "Second");
    agent()->refuse = {"Speak"};
    announce();
    EXPECT_EQ(agent()->log, (QStringList{"Show", "Play Read"}));
}

} // namespace
