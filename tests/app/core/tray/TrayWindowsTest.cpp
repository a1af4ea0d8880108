/*
 * Checks the program's small windows: the about box, the help window and the splash screen. Their
 * texts and sizes are compared with fixed values, and a picture of each is saved for viewing.
 * Windows that block in exec() are operated by a timer queued beforehand, and where nothing else
 * might end them a guard timer closes them with the result -1. Opened links go to a recorder
 * instead of a browser.
 */
#include "app/core/GradientBanner.h"
#include "app/core/HyperlinkLabel.h"
#include "app/core/ReadmeLink.h"
#include "app/core/frmAbout.h"
#include "app/core/frmHelp.h"
#include "app/core/frmStartup.h"
#include "runtime/component/TemporaryComponentRegistry.h"
#include "runtime/values/Twips.h"
#include "runtime/values/VersionText.h"
#include "tests/support/TestSupport.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Stands in for the browser: records the addresses the program asks to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // QDesktopServices calls this slot by its name, which needs the meta-object code included at
    // the end.
    void open(const QUrl& url) { opened << url; }
};

namespace {

QString shots() { return nbtest::outputDir(QStringLiteral("tray")); }

TEST(AboutBox, ShowsTitleVersionAndText)
{
    frmAbout about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Nimbrelle"));
    EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Tamblix Automatic E-Mail Checking Tool"));
    EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version ") + nb::VersionText::program());
    EXPECT_EQ(about.Label2->text(), QString());
    EXPECT_EQ(about.Text1->toPlainText(),
              QStringLiteral("Nimbrelle is just a little program I felt like making.\n\n"
                             "I was always looking for freeware e-mail checkers, but never could seem to find \n"
                             "the right one. That's when I decided to make my own.\n\n"
                             "It's far from perfect, so if you have any suggestions, or you just like the program, \n"
                             "please let me know.\n"));
    // The expected sizes are given in twips and converted for the screen in use, so the check does
    // not depend on one resolution.
    EXPECT_EQ(about.size(), QSize(nb::Twips::toPixelsX(6495), nb::Twips::toPixelsY(5730)));
    EXPECT_EQ(about.Picture1->pixmap().size(), QSize(128, 47));
    EXPECT_EQ(about.Picture2->pixmap().size(), QSize(310, 150));
    EXPECT_EQ(about.asxLabel1->address(), ReadmeLink::address());
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    about.grab().save(shots() + QStringLiteral("/about.png"));
}

class AboutBoxKeys : public ::testing::TestWithParam<Qt::Key> {};

TEST_P(AboutBoxKeys, KeyClosesTheBox)
{
    frmAbout about;
    // Runs once exec() has started its event loop; a key sent before that would reach a box that
    // is not yet shown.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(about.isVisible());
        QTest::keyClick(&about, GetParam());
    });
    QTimer guard;
    guard.setSingleShot(true);
    // If the key is ignored, the box closes after ten seconds with a result that no button gives,
    // and the test fails instead of hanging.
    QObject::connect(&guard, &QTimer::timeout, &about, [&] { about.done(-1); });
    guard.start(10000);
    const int result = about.exec();
    EXPECT_NE(result, -1) << "the key did not close the box";
    EXPECT_FALSE(about.isVisible());
}

INSTANTIATE_TEST_SUITE_P(Keys, AboutBoxKeys, ::testing::Values(Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape));

TEST(HelpWindow, TellsWhatIsNeededAndLinksToTheReadme)
{
    // The panel in the help window comes from a component library, which has to be registered
    // before the window is created.
    nb::TemporaryComponentRegistry registry;
    ASSERT_TRUE(registry.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {QStringLiteral("glimmet")}));
    frmHelp help;
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Tamblix Nimbrelle Help"));
    EXPECT_EQ(help.size(), QSize(nb::Twips::toPixelsX(6495), nb::Twips::toPixelsY(3255)));
    // The checks below read the panel's class and position and the links inside it, so there is no
    // point in going on without it.
    ASSERT_TRUE(help.hostsPanel());
    EXPECT_STREQ(help.Frame1->metaObject()->className(), "Glimmet");
    EXPECT_EQ(help.Frame1->geometry(), QRect(nb::Twips::toPixelsX(120), nb::Twips::toPixelsY(120),
                                             nb::Twips::toPixelsX(6255), nb::Twips::toPixelsY(3015)));
    EXPECT_EQ(help.Label1->text(),
              QStringLiteral("In order for Nimbrelle to work properly, you must have installed Microsoft Agent."));
    EXPECT_EQ(help.Label2->text(), QStringLiteral("You can download the necessary programs by using the links below :"));
    const QStringList texts = {"Microsoft Agent Core Components", "Lernout & Hauspie TruVoice Text-to-Speech Engine",
                               "Microsoft Speech Recognition Engine", "Microsoft Speech Control Panel",
                               "Microsoft Agent Characters"};
    help.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    UrlRecorder browser;
    // The links lead to a local README.md, hence the handler for the "file" scheme. Without it the
    // clicks would start a program on the tester's desktop.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "open");
    int lastBottom = 0;
    for (int i = 0; i < 5; ++i) {
        HyperlinkLabel* link = help.asxLabel[i];
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(link->linkText(), texts[i]);
        EXPECT_EQ(link->parentWidget(), help.Frame1);
        EXPECT_EQ(link->address().fragment(), QStringLiteral("what-nimbrelle-needs-on-linux"));
        EXPECT_TRUE(link->address().path().endsWith(QStringLiteral("/README.md")));
        // Each link must start at or below the bottom of the one before it, so they stand in the
        // order of the texts without overlapping.
        EXPECT_GE(link->y(), lastBottom);
        EXPECT_NEAR(link->geometry().center().x(), help.Frame1->width() / 2, 2);
        lastBottom = link->geometry().bottom();
        // A real click on the link's text.
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(4, link->height() / 2));
    }
    // The handler must go before the recorder does, since `browser` is a local object and later
    // tests could open links too.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(browser.opened.size(), 5);
    // Whatever their texts say, the five links lead to the same section of the readme.
    for (const QUrl& u : browser.opened)
        EXPECT_EQ(u, ReadmeLink::address(ReadmeLink::NeedsOnLinux));
    // After the loop this is the bottom of the fifth link, which has to lie within the panel.
    EXPECT_LE(lastBottom, help.Frame1->height());
    help.grab().save(shots() + QStringLiteral("/help.png"));
}

TEST(SplashWindow, BannerWithVersionAndTheWindowSizedToThePicture)
{
    frmStartup splash;
    EXPECT_EQ(splash.asxStartup->text(), QStringLiteral("Tamblix Nimbrelle v") + nb::VersionText::program());
    EXPECT_EQ(splash.Picture1->size(), QSize(310, 150));
    EXPECT_EQ(splash.size(), splash.Picture1->size());
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.tmrStartup.interval(), 1500);
    // The timer already runs before the window is shown, so the 1.5 seconds count from
    // construction.
    EXPECT_TRUE(splash.tmrStartup.isActive());
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    splash.grab().save(shots() + QStringLiteral("/splash.png"));
}

TEST(SplashWindow, ClosesByItselfWhenNobodyClicks)
{
    frmStartup splash;
    QTimer guard;
    guard.setSingleShot(true);
    // Twenty seconds is far beyond the splash screen's own time; the result -1 tells this
    // emergency exit from the normal Accepted.
    QObject::connect(&guard, &QTimer::timeout, &splash, [&] { splash.done(-1); });
    guard.start(20000);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    // The splash timer started in the constructor, before this clock did, so slightly less than
    // 1500 ms may be measured.
    EXPECT_GE(clock.elapsed(), 1400); // the timer, not something sooner
    EXPECT_FALSE(splash.tmrStartup.isActive());
}

TEST(SplashWindow, AClickOnThePictureClosesItAtOnce)
{
    frmStartup splash;
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(splash.isVisible());
        QTest::mouseClick(splash.Picture1, Qt::LeftButton, {}, QPoint(100, 100));
    });
    // Closing by click gives the same result as closing by time, so the stopped timer is checked
    // as well: it must not fire on a closed window.
    EXPECT_EQ(splash.exec(), QDialog::Accepted);
    EXPECT_FALSE(splash.tmrStartup.isActive());
}

TEST(SplashWindow, AClickOnTheBannerDoesNothing)
{
    frmStartup splash;
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    // The banner lies on the same window as the picture but does not react: the splash stays open
    // and its timer keeps running.
    QTest::mouseClick(splash.asxStartup, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(splash.isVisible());
    EXPECT_TRUE(splash.tmrStartup.isActive());
}

} // namespace

#include "TrayWindowsTest.moc"
