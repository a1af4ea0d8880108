/*
 * Runs the new-mail announcement against an agent that logs its requests, and compares the log
 * with the expected Show, Play, Speak and Hide lines. SetUp fills the texts and animations, loads
 * the character and empties the log, so a test starts from a known state. The tests then add
 * messages, mark some as known and call announce().
 */
#include "tests/app/character/ProgramFixture.h"

#include "app/character/ProgramCharacter.h"
#include "app/character/NewMailAnnouncement.h"
#include "app/mail/KnownMessageIds.h"
#include "app/windows/SettingsWindow.h"

#include <QRegularExpression>

namespace {

class Announcement : public ProgramFixture
{
protected:
    void SetUp() override
    {
        ProgramState& s = program().State;
        // Texts are found by position: slots 6, 7 and 8 ("Message", "is from", "about") make up
        // the spoken sentence.
        s.SpeechTexts = {"Hi", "Bye", "", "You have 1 new message!", "You have", "new messages!", "Message", "is from",
                    "about"};
        s.RoleAnimations = {"Wave", "Congratulate", "Read", "ReadReturn", "Processing", "Announce", "RestPose"};
        program().Forms.Settings();
        program().Character().LoadAgentCharacter();
        ASSERT_TRUE(s.CharacterLoaded);
        // Drops whatever loading the character logged, since the tests compare whole logs.
        agent()->log.clear();
    }
    void add(const QString& id, const QString& from, const QString& subject)
    {
        NewMessage m;
        m.ID = id;
        m.From = from;
        m.Subject = subject;
        program().State.NewMessages.Add(m);
    }
    void announce() { NewMailAnnouncement(program().State).AnnounceNewMessages(); }
};

// The known message b uses up no number, so c is spoken as Message 2. Read plays once before the
// first sentence and ReadReturn once after the last.
TEST_F(Announcement, TellsOnlyTheUnknownMessagesNumberedFromOne)
{
    add("a", "Ann", "First");
    add("b", "Bob", "Second");
    add("c", "Cy", "Third");
    KnownMessageIds::Add(program().State, "b");
    announce();
    EXPECT_EQ(agent()->log, (QStringList{"Show", "Play Read", "Speak Message 1 is from Ann, about, First.",
                                         "Speak Message 2 is from Cy, about, Third.", "Play ReadReturn",
                                         "Play RestPose"}));
}

// With messages present but none unknown, neither Show nor Read is requested, yet the closing
// animations still play and AutoHide adds the Hide.
TEST_F(Announcement, AllKnownStillReturnsAndRestsAndHides)
{
    program().State.AutoHide = true;
    add("a", "Ann", "First");
    KnownMessageIds::Add(program().State, "a");
    genie()->visible = true;
    announce();
    EXPECT_EQ(agent()->log, (QStringList{"Play ReadReturn", "Play RestPose", "Hide"}));
}

// Unlike a list of known messages, an empty list gets a Show and no closing animations.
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
    program().State.SpeechTexts[6].clear();
    program().State.SpeechTexts[7].clear();
    program().State.SpeechTexts[8].clear();
    // Lets message a, still in the new-message list, count as unknown in the second round.
    program().State.KnownMessageIdList.Clear();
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

// The refused Speak ends the run: the two requests made before it stay in the log, and ReadReturn
// and RestPose do not follow.
TEST_F(Announcement, ARefusedRequestEndsItKeepingWhatWasQueued)
{
    add("a", "Ann", "First");
    add("b", "Bob", "Second");
    agent()->refuse = {"Speak"};
    announce();
    EXPECT_EQ(agent()->log, (QStringList{"Show", "Play Read"}));
}

TEST_F(Announcement, AFirstRunWithNoChosenAnimationsPlaysTheDefaultsAndSpeaks)
{
    program().State.RoleAnimations = {};
    add("a", "Ann", "First");
    announce();
    EXPECT_EQ(agent()->log, (QStringList{"Show", "Play Read", "Speak Message 1 is from Ann, about, First.",
                                         "Play ReadReturn", "Play RestPose"}));
    // A chosen slot still wins over the default.
    agent()->log.clear();
    program().State.KnownMessageIdList.Clear();
    // Slot 2 is the reading animation, so Wave must take the place of the default Read.
    program().State.RoleAnimations[2] = "Wave";
    announce();
    EXPECT_TRUE(agent()->log.contains("Play Wave")) << agent()->log.join('\n').toStdString();
}

TEST_F(Announcement, HugeSenderAndSubjectAreCutToAFewHundredCharacters)
{
    struct Case
    {
        const char* what;
        QString from, subject;
        QString expected; // empty: the sentence as it is
    };
    const QString longWord(300, QChar('w'));
    // 52428 repeats of five characters, 262140 in all, with blanks between the words, unlike
    // longWord.
    const QString huge = QString("word ").repeated(256 * 1024 / 5);
    const Case cases[] = {
        {"short fields unchanged", "Ann", "Lunch", {}},
        {"exactly at the limit unchanged", QString(300, 'a'), longWord, {}},
        {"a huge subject", "Ann", huge, {}},
        {"a huge sender", huge, "Lunch", {}},
    };
    for (const Case& c : cases) {
        agent()->log.clear();
        program().State.NewMessages.Clear();
        // The cases share the ID "a", so both lists are emptied to have exactly one sentence
        // spoken per case.
        program().State.KnownMessageIdList.Clear();
        add("a", c.from, c.subject);
        announce();
        const QStringList spoken = agent()->log.filter(QRegularExpression("^Speak "));
        ASSERT_EQ(spoken.size(), 1) << c.what;
        const QString& sentence = spoken[0];
        // Two full fields of 300 give 24 + 300 + 9 + 300 + 1 = 634 characters, counting the "Speak
        // " of the log, so 700 leaves some room for the cut mark.
        EXPECT_LE(sentence.size(), 700) << c.what;
        EXPECT_TRUE(sentence.startsWith("Speak Message 1 is from ")) << c.what;
        EXPECT_TRUE(sentence.endsWith(".")) << c.what;
        // Fields of up to 300 characters must come through whole; a longer one must leave an
        // ellipsis (U+2026) in the sentence.
        if (c.from.size() <= 300 && c.subject.size() <= 300)
            EXPECT_EQ(sentence, "Speak Message 1 is from " + c.from + ", about, " + c.subject + ".") << c.what;
        else
            EXPECT_TRUE(sentence.contains(QChar(0x2026))) << c.what << ": the cut is marked";
    }
}

} // namespace
