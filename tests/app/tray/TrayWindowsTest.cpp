/*
 * Drives the about box, the help window and the splash window as a user would, with key presses
 * and mouse clicks, and checks their texts, their sizes and how they close. Dialogs run through
 * exec() are fed by single-shot timers queued beforehand, because exec() does not return until the
 * dialog is done. Clicks on links go through QDesktopServices, where a recorder registered for
 * file addresses takes the place of the desktop's own handler. Some tests also save a picture of
 * the window in the folder that shots() returns.
 */
#include "app/windows/GradientBanner.h"
#include "app/windows/HyperlinkLabel.h"
#include "app/shell/ReadmeLink.h"
#include "app/windows/AboutWindow.h"
#include "app/windows/HelpWindow.h"
#include "app/windows/SplashWindow.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/forms/MsgBoxInterceptor.h"
#include "runtime/values/Twips.h"
#include "runtime/values/VersionText.h"
#include "tests/support/TestSupport.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Stands in for the browser: records the addresses the program asks to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in the order of the clicks, so an entry's index matches that of the link that was
    // clicked.
    QList<QUrl> opened;
public slots:
    // QDesktopServices finds this slot by the name "open" at run time. It has to stay a slot that
    // takes one QUrl, and a rename must be repeated in the setUrlHandler() call, where the
    // compiler would not notice a mismatch.
    void open(const QUrl& url) { opened << url; }
};

namespace {

QString shots() { return nbtest::outputDir(QStringLiteral("tray")); }

TEST(AboutBox, ShowsTitleVersionAndText)
{
    AboutWindow about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Nimbrelle"));
    EXPECT_EQ(about.titleLabel->text(), QStringLiteral("Tamblix Automatic E-Mail Checking Tool"));
    EXPECT_EQ(about.versionLabel->text(), QStringLiteral("Version ") + nb::VersionText::program());
    EXPECT_EQ(about.copyrightLabel->text(), QString());
    EXPECT_EQ(about.aboutTextView->toPlainText(),
              QStringLiteral("Nimbrelle is just a little program I felt like making.\n\n"
                             "I was always looking for freeware e-mail checkers, but never could seem to find \n"
                             "the right one. That's when I decided to make my own.\n\n"
                             "It's far from perfect, so if you have any suggestions, or you just like the program, \n"
                             "please let me know.\n"));
    // At 15 twips to the pixel these lengths come to 433 by 382 pixels.
    EXPECT_EQ(about.size(), QSize(nb::Twips::toPixelsX(6495), nb::Twips::toPixelsY(5730)));
    EXPECT_EQ(about.logoPicture->pixmap().size(), QSize(128, 47));
    EXPECT_EQ(about.splashPicture->pixmap().size(), QSize(310, 150));
    // Called without an anchor, so this link names the README as a whole, while the links of the
    // help window add a fragment.
    EXPECT_EQ(about.readmeLink->address(), ReadmeLink::address());
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    about.grab().save(shots() + QStringLiteral("/about.png"));
}

class AboutBoxKeys : public ::testing::TestWithParam<Qt::Key> {};

TEST_P(AboutBoxKeys, KeyClosesTheBox)
{
    AboutWindow about;
    // The zero timer fires once exec() runs its event loop, when the box is already visible. A key
    // sent before exec() would reach a hidden window.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(about.isVisible());
        QTest::keyClick(&about, GetParam());
    });
    // Ends exec() after ten seconds if the key has no effect, so that a failure is reported
    // instead of hanging the run. The value -1 is neither QDialog::Accepted (1) nor
    // QDialog::Rejected (0), which keeps the two ways out apart.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &about, [&] { about.done(-1); });
    guard.start(10000);
    const int result = about.exec();
    EXPECT_NE(result, -1) << "the key did not close the box";
    EXPECT_FALSE(about.isVisible());
}

// Qt tells the main Return key from the Enter key of the keypad, so both are tried.
INSTANTIATE_TEST_SUITE_P(Keys, AboutBoxKeys, ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape));

TEST(HelpWindow, TellsWhatIsNeededAndLinksToTheReadme)
{
    nb::TemporaryComponentRegistry registry;
    // Has to come before the window is built, so that its frame can be the library's panel checked
    // below. Since the registry is declared first, it is also destroyed after the window.
    ASSERT_TRUE(registry.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {QStringLiteral("glimmet")}));
    HelpWindow help;
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Tamblix Nimbrelle Help"));
    EXPECT_EQ(help.size(), QSize(nb::Twips::toPixelsX(6495), nb::Twips::toPixelsY(3255)));
    ASSERT_TRUE(help.hostsPanel());
    // Compared through the meta-object, so the test needs no header of the component library.
    EXPECT_STREQ(help.frame->metaObject()->className(), "Glimmet");
    // In pixels, at 15 twips each, the frame is 417 by 201 at (8, 8) in a window of 433 by 217,
    // which leaves a margin of 8 on all four sides.
    EXPECT_EQ(help.frame->geometry(), QRect(nb::Twips::toPixelsX(120), nb::Twips::toPixelsY(120),
                                             nb::Twips::toPixelsX(6255), nb::Twips::toPixelsY(3015)));
    // What is optional agrees with the README's "What Nimbrelle needs on Linux".
    EXPECT_EQ(help.introLabel->text(), QStringLiteral("On Linux Nimbrelle needs speech and a notification-area host; "
                                                  "sound and a keyring are optional."));
    EXPECT_EQ(help.linksLabel->text(), QStringLiteral("The links below tell you what to install and how to set it up :"));
    for (QLabel* l : {help.introLabel, help.linksLabel})
        EXPECT_FALSE(l->text().contains(QLatin1String("Microsoft")));
    // The expected links, in the same order as help.helpLinks; the loops below pair them by index.
    struct Link
    {
        QString text, anchor;
        bool optional; // as the intro says, and the README's entry
    };
    const QList<Link> links = {
        {"Speech: espeak-ng and its voice data", "needs-speech", false},
        {"A notification-area (tray) host", "needs-tray-host", false},
        {"Sound: PulseAudio or PipeWire", "needs-sound", true},
        {"A keyring for the password key (Secret Service)", "needs-keyring", true},
        {"Speech input: hold Scroll Lock (or choose the character's \"Listen\") and say a command such as "
         "\"check mail\"",
         "needs-speech-input", false}};
    // The README beside the program has each section the links lead to.
    QFile readme(ReadmeLink::address().toLocalFile());
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly)) << readme.fileName().toStdString();
    const QByteArray readmeText = readme.readAll();
    for (const Link& l : links) {
        const QByteArray mark = "<a id=\"" + l.anchor.toLatin1() + "\"></a>";
        const qsizetype at = readmeText.indexOf(mark);
        ASSERT_GE(at, 0) << l.anchor.toStdString();
        // Takes the eight characters right behind the anchor, the length of "Optional", so the
        // README entry must begin with that word exactly when the flag is true. Even a space
        // between the anchor and the word would make the entry count as required.
        EXPECT_EQ(readmeText.mid(at + mark.size(), 8) == "Optional", l.optional) << l.anchor.toStdString();
    }
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    UrlRecorder browser;
    // The handler holds for the whole process and points at a local object. The loop below
    // therefore uses EXPECT and no ASSERT, since an early return would skip unsetUrlHandler() and
    // leave the handler registered after the recorder is gone.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    // Bottom edge of the link before, which the next one may not start above; after the loop it
    // tells whether the last link still fits in the frame.
    int lastBottom = 0;
    for (int i = 0; i < 5; ++i) {
        HyperlinkLabel* link = help.helpLinks[i];
        SCOPED_TRACE(links[i].text.toStdString());
        EXPECT_EQ(link->linkText(), links[i].text);
        EXPECT_EQ(link->parentWidget(), help.frame);
        EXPECT_EQ(link->address().fragment(), links[i].anchor);
        EXPECT_TRUE(readmeText.contains("<a id=\"" + links[i].anchor.toLatin1() + "\"></a>"));
        EXPECT_TRUE(link->address().path().endsWith(QStringLiteral("/README.md")));
        EXPECT_GE(link->y(), lastBottom);
        EXPECT_GE(link->x(), 0);
        EXPECT_LE(link->geometry().right(), help.frame->width());
        // Two pixels of tolerance take up the rounding when odd and even widths are halved.
        EXPECT_NEAR(link->geometry().center().x(), help.frame->width() / 2, 2);
        lastBottom = link->geometry().bottom();
        // A real click on the link's text.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() / 2, 6));
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    // Fatal on a mismatch, because the loop below indexes the list and would run past its end if a
    // click had not arrived.
    ASSERT_EQ(browser.opened.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(browser.opened.at(i), ReadmeLink::address(links[i].anchor));
    EXPECT_LE(lastBottom, help.frame->height());
    help.grab().save(shots() + QStringLiteral("/help.png"));
}

// Without a browser or file handler (nothing on PATH opens it) the click
// says that the page could not be opened.
TEST(HelpWindow, ALinkThatCannotBeOpenedSaysSo)
{
    // No component library is registered here; the links are expected to exist and to react all
    // the same.
    HelpWindow help;
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    QTemporaryDir empty;
    const QByteArray path = qgetenv("PATH");
    // Programs looked up by name are not found in the empty directory, so no opener can start. The
    // old value is put back right after the click, before a failing ASSERT could leave the test
    // and hand the empty path to later ones.
    qputenv("PATH", empty.path().toLocal8Bit());
    nb::MsgBoxInterceptor boxes;
    HyperlinkLabel* link = help.helpLinks[1];
    QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(link->width() / 2, 6));
    qputenv("PATH", path);
    ASSERT_EQ(boxes.boxes().size(), 1);
    EXPECT_TRUE(boxes.boxes().at(0).prompt.startsWith(QStringLiteral("Could not open ")));
    EXPECT_TRUE(boxes.boxes().at(0).prompt.contains(QStringLiteral("README.md#needs-tray-host")));
    EXPECT_EQ(boxes.boxes().at(0).icon(), nb::MsgBox::Exclamation);
}

TEST(SplashWindow, BannerWithVersionAndTheWindowSizedToThePicture)
{
    SplashWindow splash;
    EXPECT_EQ(splash.banner->text(), QStringLiteral("Tamblix Nimbrelle v") + nb::VersionText::program());
    EXPECT_EQ(splash.splashPicture->size(), QSize(310, 150));
    EXPECT_EQ(splash.size(), splash.splashPicture->size());
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.closeTimer.interval(), 1500);
    // Checked before show(): the countdown already runs once the window is constructed.
    EXPECT_TRUE(splash.closeTimer.isActive());
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    splash.grab().save(shots() + QStringLiteral("/splash.png"));
}

TEST(SplashWindow, ClosesByItselfWhenNobodyClicks)
{
    SplashWindow splash;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &splash, [&] { splash.done(-1); });
    guard.start(20000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    // The countdown starts in the constructor, a little before this clock, and a coarse Qt timer
    // may fire up to 5 percent early, 75 ms of 1500. The limit of 1400 leaves room for both.
    EXPECT_GE(clock.elapsed(), 1400); // the timer, not something sooner
    EXPECT_FALSE(splash.closeTimer.isActive());
}

TEST(SplashWindow, AClickOnThePictureClosesItAtOnce)
{
    SplashWindow splash;
    // Queued before exec(), so the click arrives inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(splash.isVisible());
        QTest::mouseClick(splash.splashPicture, Qt::LeftButton, {}, QPoint(100, 100));
    });
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    EXPECT_FALSE(splash.closeTimer.isActive());
}

TEST(SplashWindow, AClickOnTheBannerDoesNothing)
{
    SplashWindow splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    // The click must neither close the window nor stop the countdown that will close it later.
    QTest::mouseClick(splash.banner, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.closeTimer.isActive());
}

} // namespace

#include "TrayWindowsTest.moc"
