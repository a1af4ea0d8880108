// The request queue and the events clients wait on.
#include "AgentFixture.h"

#include "platform/agent/CharacterWindow.h"
#include "platform/agent/FrameRenderer.h"
#include "platform/agent/WordBalloon.h"

using namespace nbtest;

TEST_F(AgentTest, LoadsTheDefaultCharacterUnderTheClientsID)
{
    auto& c = load();
    EXPECT_EQ(c.Name(), QStringLiteral("Nimby")); // first by name when no default was chosen
    EXPECT_EQ(c.Width(), 128);
    EXPECT_EQ(c.Height(), 128);
    EXPECT_FALSE(c.Visible());
    EXPECT_EQ(c.LanguageID(), 1033);
    // The collection is keyed by the client's ID, not by the character's own name: Nimby is found
    // as "Genie". An ID in use cannot be loaded again, and asking for an unknown one throws, while
    // unloading an unknown one does not.
    EXPECT_TRUE(agent->Characters().Contains(QStringLiteral("Genie")));
    EXPECT_THROW(agent->Characters().Load(QStringLiteral("Genie")), nb::AgentError);
    EXPECT_THROW(agent->Characters().Item(QStringLiteral("Merlin")), nb::AgentError);
    agent->Characters().Unload(QStringLiteral("Genie"));
    EXPECT_FALSE(agent->Characters().Contains(QStringLiteral("Genie")));
    agent->Characters().Unload(QStringLiteral("Genie")); // again: nothing happens
}

TEST_F(AgentTest, RequestsRunInOrderAndIdleStartComesWhenTheQueueDrains)
{
    quiet();
    auto& c = load();
    c.Show();
    EXPECT_TRUE(c.Visible()); // at once, so a wait on "visible" does not end early
    c.Play(QStringLiteral("Wave"));
    c.Speak(QStringLiteral("Hello there."));
    c.Hide();
    // All four requests are only queued so far. They are carried out once waitFor lets the event
    // loop run, which is why the log is still empty here.
    EXPECT_TRUE(log->events.isEmpty()) << "no event from inside a call";
    EXPECT_TRUE(c.Visible()) << "visible until the hide is carried out";
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    // Comparing the whole list checks the order and the count together: the Hide event comes
    // first, then a single IdleStart for the four requests.
    EXPECT_EQ(log->events, QStringList({QStringLiteral("Hide Genie 3"), QStringLiteral("IdleStart Genie")}));
    EXPECT_FALSE(c.Visible());
    EXPECT_FALSE(c.window()->isVisible());
}

TEST_F(AgentTest, IdleStartAfterShowPlaySpeak)
{
    quiet();
    auto& c = load();
    c.Show();
    c.Play(QStringLiteral("RestPose"));
    c.Speak(QStringLiteral("One two three."));
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }));
    // The wait above ends at the first event, whatever it is. The extra time gives a second or
    // unexpected one the chance to arrive and fail the exact comparison.
    QTest::qWait(50);
    EXPECT_EQ(log->events, QStringList{QStringLiteral("IdleStart Genie")});
    EXPECT_TRUE(c.Visible());
}

TEST_F(AgentTest, StopEndsTheCurrentRequestAndEmptiesTheQueue)
{
    quiet();
    auto& c = load();
    c.Show();
    c.Play(QStringLiteral("Processing"));
    c.Play(QStringLiteral("Congratulate"));
    c.Speak(QStringLiteral("This is never said."));
    c.Hide();
    // Show, two Plays, Speak and Hide make five. The event loop has not run since, so none has
    // finished, and the request at the head still counts.
    EXPECT_EQ(c.queueLength(), 5);
    c.Stop();
    EXPECT_EQ(c.queueLength(), 0);
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }));
    // Long enough for a request that survived the Stop to show itself, by a Hide event or a
    // balloon.
    QTest::qWait(300);
    EXPECT_EQ(log->events, QStringList{QStringLiteral("IdleStart Genie")}) << "no hide: it was dropped";
    EXPECT_FALSE(c.balloon()->isVisible());
}

TEST_F(AgentTest, StopThenNewRequestsInOneHandlerGiveOneIdleStartAtTheirEnd)
{
    quiet();
    auto& c = load();
    c.Show();
    c.Play(QStringLiteral("Wave"));
    // Stop drops Show and Wave, which would leave an IdleStart due. Blink is queued before the
    // event loop runs again, so that event must wait for Blink and come once, not once for the
    // Stop and once for the Blink.
    c.Stop();
    c.Play(QStringLiteral("Blink"));
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }));
    EXPECT_EQ(c.queueLength(), 0) << "IdleStart came before the blink was done";
    QTest::qWait(100);
    EXPECT_EQ(log->events.size(), 1);
}

// IdleStart marks the change from busy to idle. With nothing queued there is no such change, so
// Stop has nothing to report.
TEST_F(AgentTest, StopOnAnIdleCharacterRaisesNothing)
{
    auto& c = load();
    c.Stop();
    QTest::qWait(50);
    EXPECT_TRUE(log->events.isEmpty());
}

TEST_F(AgentTest, HideOfAHiddenCharacterStillRaisesTheHideEvent)
{
    // The exit waits for this event to finish.
    auto& c = load();
    c.Hide();
    ASSERT_TRUE(waitFor([&] { return log->events.size() >= 2; }));
    EXPECT_EQ(log->events.first(), QStringLiteral("Hide Genie 3"));
}

TEST_F(AgentTest, AHideHandlerMayUnloadTheCharacter)
{
    auto& c = load();
    // The character is unloaded while its own Hide signal is still being delivered, so the code
    // that raised the signal must not touch it afterwards. The reference c is dangling from then
    // on, and the checks below go through agent and log instead.
    QObject::connect(agent.get(), &nb::AgentControl::Hide, [&](const QString& id, int16_t) { agent->Characters().Unload(id); });
    c.Show();
    c.Hide();
    ASSERT_TRUE(waitFor([&] { return !agent->Characters().Contains(QStringLiteral("Genie")); }));
    QTest::qWait(50);
    EXPECT_EQ(log->events, QStringList{QStringLiteral("Hide Genie 3")}) << "an unloaded character raises nothing more";
}

TEST_F(AgentTest, RequestsOnAHiddenCharacter)
{
    auto& c = load();
    c.MoveTo(300, 200);
    EXPECT_EQ(c.Left(), 300) << "placed at once when hidden";
    EXPECT_EQ(c.Top(), 200);
    c.Play(QStringLiteral("Wave"));
    c.Speak(QStringLiteral("Nobody hears this."));
    // Wave and the speech have no one to show themselves to, yet they must still leave the queue,
    // or a client waiting for IdleStart would hang.
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 2000));
    EXPECT_FALSE(c.Visible());
}

TEST_F(AgentTest, AVisibleCharacterWalksAndStopPutsItAtTheDestination)
{
    quiet();
    auto& c = load();
    c.MoveTo(100, 100);
    c.Show();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    // Removes the IdleStart of the Show, so that the wait at the end can only see events raised
    // from here on.
    log->events.clear();
    c.MoveTo(1000, 100); // a walk of about two seconds
    EXPECT_EQ(c.Left(), 100) << "walks, does not jump";
    // 900 pixels in about two seconds is some 450 a second, so after 150 ms the character should
    // be roughly 70 pixels along, well between the two ends.
    QTest::qWait(150);
    EXPECT_GT(c.Left(), 100);
    EXPECT_LT(c.Left(), 1000);
    c.Stop();
    // Checked without running the event loop: Stop itself puts the character at the end of the
    // walk instead of leaving it where it was.
    EXPECT_EQ(c.Left(), 1000);
    c.MoveTo(500, 300); // in the same handler as the Stop: one IdleStart, after the walk
    ASSERT_TRUE(waitFor([&] { return !log->events.isEmpty(); }));
    EXPECT_EQ(log->events.size(), 1);
    EXPECT_EQ(c.Left(), 500);
    EXPECT_EQ(c.Top(), 300);
}

TEST_F(AgentTest, RefusedRequestsThrow)
{
    auto& c = load();
    EXPECT_THROW(c.Play(QStringLiteral("NoSuchAnimation")), nb::AgentError);
    EXPECT_NO_THROW(c.Play(QStringLiteral("wAVE"))) << "names compare without case";
    EXPECT_THROW(c.setWidth(0), nb::AgentError);
    EXPECT_THROW(c.setHeight(-5), nb::AgentError);
    EXPECT_THROW(c.setLanguageID(1031), nb::AgentError);
    EXPECT_NO_THROW(c.setLanguageID(1049));
    EXPECT_EQ(c.LanguageID(), 1049);
    // EXPECT_THROW sees only the type of an exception. Catching it here allows a look at the
    // number and the text, and FAIL() covers the case that nothing is thrown.
    try {
        c.Play(QStringLiteral("Juggle"));
        FAIL();
    } catch (const nb::RuntimeError& e) {
        EXPECT_EQ(e.Number, nb::AgentError::UnknownAnimation);
        EXPECT_TRUE(e.Description.contains(QStringLiteral("Juggle")));
    }
}

TEST_F(AgentTest, SizesAreDrawnSharpAndGiantSizesAreCapped)
{
    quiet();
    auto& c = load();
    c.Show();
    // 200 steps of one pixel take both sides from 128 to 328. Width() follows each step at once,
    // which the loop relies on; the window and the renderer are compared only after the event loop
    // has run.
    for (int i = 0; i < 200; ++i) { // a silly-mode growth, without events between the steps
        c.setWidth(int16_t(c.Width() + 1));
        c.setHeight(int16_t(c.Height() + 1));
    }
    EXPECT_EQ(c.Width(), 328);
    QTest::qWait(50);
    EXPECT_EQ(c.window()->size(), QSize(328, 328));
    EXPECT_EQ(c.renderer()->size(), QSize(328, 328));
    // The largest value an int16_t holds. The property keeps what was asked for while the drawn
    // picture is capped: at four bytes a pixel the full square would need about 4.3 GB.
    c.setWidth(32767);
    c.setHeight(32767);
    QTest::qWait(50);
    EXPECT_EQ(c.Width(), 32767);
    EXPECT_LE(c.renderer()->size().width(), nb::FrameRenderer::MaxSide) << "not gigabytes of pixels";
    c.setWidth(64);
    c.setHeight(64);
    QTest::qWait(50);
    EXPECT_EQ(c.window()->size(), QSize(64, 64));
}

TEST_F(AgentTest, AnimationNamesAndCommands)
{
    auto& c = load();
    const QStringList names = c.AnimationNames();
    EXPECT_GE(names.size(), 20);
    for (const char* n : {"Wave", "Congratulate", "Read", "ReadReturn", "Processing", "Announce", "RestPose", "Show", "Hide",
                          "Greet", "MoveLeft", "MoveRight", "MoveUp", "MoveDown"})
        EXPECT_TRUE(names.contains(QLatin1String(n))) << n;
    // Add returns a reference to the stored command, so the voice texts set through it are seen
    // again through Item(). Names must be unique and, unlike animation names, are compared with
    // case.
    auto& cmd = c.Commands().Add(QStringLiteral("Setup"), QStringLiteral("Setup"), QStringLiteral("provisional"), true, true);
    cmd.setVoiceCaption(QStringLiteral("Setup Nimbrelle"));
    cmd.setVoice(QStringLiteral("setup nimbrelle"));
    EXPECT_EQ(c.Commands().Item(QStringLiteral("Setup")).Voice(), QStringLiteral("setup nimbrelle"));
    EXPECT_EQ(c.Commands().Item(QStringLiteral("Setup")).VoiceCaption(), QStringLiteral("Setup Nimbrelle"));
    EXPECT_THROW(c.Commands().Add(QStringLiteral("Setup"), {}, {}), nb::AgentError);
    EXPECT_THROW(c.Commands().Item(QStringLiteral("setup")), nb::AgentError);
}

TEST_F(AgentTest, ALoopingAnimationGivesWayInTime)
{
    // Processing loops back on itself; a client waiting for the queue to
    // drain must not wait for ever.
    quiet();
    auto& c = load();
    c.Show();
    c.Play(QStringLiteral("Processing"));
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }, 15000));
}

TEST_F(AgentTest, AnIdleVisibleCharacterPlaysIdleAnimationsAndAHiddenOneNothing)
{
    auto& c = load();
    // A short delay, so that an idle animation begins well within the 3 seconds waited for it
    // below.
    c.setIdleDelay(30, 60);
    c.Show();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    log->events.clear();
    const QStringList idling = {QStringLiteral("Idle1"), QStringLiteral("Idle2"), QStringLiteral("Idle3"), QStringLiteral("Blink")};
    ASSERT_TRUE(waitFor([&] { return idling.contains(c.currentAnimation()); }, 3000));
    EXPECT_EQ(c.queueLength(), 0) << "not a request";
    c.Play(QStringLiteral("Wave")); // a request cuts the idle animation short
    // No event loop has run since Play, so the idle animation must give way inside the call
    // itself.
    EXPECT_EQ(c.currentAnimation(), QStringLiteral("Wave"));
    c.Hide();
    ASSERT_TRUE(waitFor([&] { return log->events.contains(QStringLiteral("IdleStart Genie")); }));
    // Leaves time for a left-over idle timer to fire before the checks. The log was cleared before
    // the idling began, so the exact list below also shows that idle animations raise no events.
    QTest::qWait(200);
    EXPECT_TRUE(c.currentAnimation().isEmpty());
    EXPECT_FALSE(c.idleScheduled()) << "no timers while hidden";
    EXPECT_EQ(log->events, QStringList({QStringLiteral("Hide Genie 3"), QStringLiteral("IdleStart Genie")}));
}
