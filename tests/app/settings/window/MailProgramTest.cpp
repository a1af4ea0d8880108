#include "SettingsFixture.h"

#include "app/shell/FileChooser.h"
#include "app/shell/MailProgramLauncher.h"
#include "platform/dialogs/OpenFileDialog.h"
#include "runtime/values/RuntimeError.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>
#include <QListView>
#include <functional>

namespace {

// The null character, which separates the parts of a filter text.
const QChar N(0);

// A C string ends at its first null character, so the tables write "~" for it and this puts the
// real one in.
QString nulText(const char* s)
{
    QString t = QString::fromLatin1(s);
    t.replace(QLatin1Char('~'), N);
    return t;
}

// The script writes its argument count and each argument, with a bar after each, to ran.txt in its
// own folder. Started without arguments it writes "0|".
QString writeScript(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"$(dirname \"$0\")/ran.txt\"\n");
    // Closed before it is used: the text must be on disk, and Linux does not execute a file that
    // is still open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// What the started script wrote, once it has written it.
QByteArray waitForContent(const QString& path, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray b = f.readAll();
            // The shell creates the file before printf fills it, so its existence alone proves
            // nothing. The closing bar shows that the text has arrived.
            if (b.endsWith('|'))
                return b;
        }
        QThread::msleep(10);
    }
    return {};
}

// Acts on the open-file dialog once it is up.
void onDialog(const std::function<void(QFileDialog&)>& act)
{
    // The timer can fire only once an event loop runs, which is that of the modal dialog. This
    // must therefore be called before the blocking call. The action is copied, since this function
    // has returned by then.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        act(*dlg);
        // If the action left the dialog open, for instance after a failed ASSERT, the blocking
        // call would never return.
        if (dlg->isVisible())
            dlg->reject();
    });
}

// Reads the names from the dialog's own list, so they are those its filter lets through. Gives an
// empty list if the view is not found.
QStringList listedNames(QFileDialog& dlg)
{
    QStringList names;
    auto* view = dlg.findChild<QListView*>(QStringLiteral("listView"));
    if (!view || !view->model())
        return names;
    QAbstractItemModel* m = view->model();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < m->rowCount(root); ++r)
        names << m->index(r, 0, root).data().toString();
    return names;
}

// Chooses a filter entry as the user does, in the file-type box.
void pickFilter(QFileDialog& dlg, int index)
{
    auto* box = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    ASSERT_NE(box, nullptr);
    box->setCurrentIndex(index);
    // What the box sends when the user picks an entry.
    emit box->activated(index);
    emit box->textActivated(box->itemText(index));
}

} // namespace

struct EntryCase
{
    const char* filter;
    int index;
    const char* entry;
};

class FilterEntry : public ::testing::TestWithParam<EntryCase>
{
};

// The index counts from 1 and picks a pair of description and pattern: in "A~a~B~b~~" entry 2 is
// "B~b". Any index outside the list gives the empty text, and so does a text without a separator.
// The closing nulls may be absent.
TEST_P(FilterEntry, PicksTheEntry)
{
    const EntryCase& c = GetParam();
    EXPECT_EQ(FileChooser::GetFilterEntry(nulText(c.filter), c.index), nulText(c.entry));
}

INSTANTIATE_TEST_SUITE_P(Table, FilterEntry,
                         ::testing::Values(EntryCase{"A~a~B~b~~", 1, "A~a"}, EntryCase{"A~a~B~b~~", 2, "B~b"},
                                           EntryCase{"~", 1, ""}, EntryCase{"A~a~B~b~~", 3, ""},
                                           EntryCase{"A~a~B~b~~", 0, ""}, EntryCase{"A~a~B~b~~", -4, ""},
                                           EntryCase{"A~a", 1, "A~a"}, EntryCase{"plain", 1, ""}));

using MailProgramTest = SettingsFixture;

TEST_F(MailProgramTest, ChoosingAProgramFillsTheBoxAndStoresIt)
{
    QTemporaryDir bin;
    const QString prog = writeScript(bin.filePath(QStringLiteral("thunderbird")));
    QFile other(bin.filePath(QStringLiteral("notes.txt")));
    other.open(QIODevice::WriteOnly);
    other.close();

    fullLoad();
    QStringList listed;
    QString title, openedIn;
    QStringList filters;
    onDialog([&](QFileDialog& dlg) {
        title = dlg.windowTitle();
        openedIn = dlg.directory().absolutePath();
        filters = dlg.nameFilters();
        dlg.setDirectory(bin.path());
        QElapsedTimer t;
        t.start();
        while (listedNames(dlg).isEmpty() && t.elapsed() < 3000)
            QTest::qWait(20);
        listed = listedNames(dlg);
        auto* name = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(QStringLiteral("thunderbird"));
        QMetaObject::invokeMethod(&dlg, "accept", Qt::DirectConnection);
    });
    form->onBrowseButtonClicked();
    EXPECT_EQ(title, "Select E-Mail Program");
    // No program chosen yet: where the programs are.
    EXPECT_EQ(openedIn, "/usr/bin");
    ASSERT_EQ(filters.size(), 2);
    EXPECT_TRUE(filters.at(0).startsWith("Programs")) << filters.at(0).toStdString();
    EXPECT_TRUE(filters.at(1).startsWith("All files")) << filters.at(1).toStdString();
    EXPECT_TRUE(listed.contains("thunderbird")) << listed.join(',').toStdString();
    EXPECT_FALSE(listed.contains("notes.txt"));
    EXPECT_EQ(form->mailProgramEdit->text(), prog);
    EXPECT_EQ(stored("MailProgram"), prog);
}

// What a user sees and does with the mouse: the folder of the program chosen
// before, only executables (whatever their names) under "Programs", every
// file under "All files", headings that fit their columns, a click on the
// program and one on Open.
TEST_F(MailProgramTest, AProgramIsPickedWithTheMouseInTheFolderOfTheOneBefore)
{
    QTemporaryDir bin;
    const QString before = writeScript(bin.filePath(QStringLiteral("oldmail")));
    const QString prog = writeScript(bin.filePath(QStringLiteral("thunderbird")));
    for (const char* name : {"notes.txt", "mailrc"}) {
        QFile plain(bin.filePath(QLatin1String(name)));
        plain.open(QIODevice::WriteOnly);
        plain.write("not a program\n");
    }
    fullLoad();
    showWindow();
    form->mailProgramEdit->setText(before);
    QString openedIn;
    QStringList programs, all;
    std::vector<std::pair<QString, int>> cut; // heading, missing pixels
    onDialog([&](QFileDialog& dlg) {
        openedIn = dlg.directory().absolutePath();
        auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible()) << "the detail view is the one shown";
        ASSERT_TRUE(QTest::qWaitFor([&] { return listedNames(dlg).contains("thunderbird"); }, 10000));
        programs = listedNames(dlg);
        QHeaderView* header = view->header();
        for (int i = 0; i < header->count(); ++i) {
            if (header->isSectionHidden(i))
                continue;
            const int contents = i == 0 ? 0 : static_cast<QAbstractItemView*>(view)->sizeHintForColumn(i);
            const int need = qMax(header->sectionSizeHint(i), contents);
            if (header->sectionSize(i) < need)
                cut.emplace_back(view->model()->headerData(i, Qt::Horizontal).toString(),
                                 need - header->sectionSize(i));
        }
        pickFilter(dlg, 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return listedNames(dlg).contains("notes.txt"); }, 10000));
        all = listedNames(dlg);
        pickFilter(dlg, 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !listedNames(dlg).contains("notes.txt"); }, 10000));

        QModelIndex row;
        const QModelIndex root = view->rootIndex();
        for (int r = 0; r < view->model()->rowCount(root); ++r)
            if (view->model()->index(r, 0, root).data().toString() == QLatin1String("thunderbird"))
                row = view->model()->index(r, 0, root);
        ASSERT_TRUE(row.isValid());
        view->scrollTo(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        QPushButton* open = nullptr;
        for (QPushButton* b : dlg.findChildren<QPushButton*>())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String("Open"))
                open = b;
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return open->isEnabled(); }, 5000));
        QTest::mouseClick(open, Qt::LeftButton);
    });
    form->onBrowseButtonClicked();
    EXPECT_EQ(openedIn, bin.path());
    EXPECT_TRUE(programs.contains("oldmail")) << programs.join(',').toStdString();
    EXPECT_FALSE(programs.contains("mailrc")) << programs.join(',').toStdString();
    EXPECT_FALSE(programs.contains("notes.txt"));
    EXPECT_TRUE(all.contains("mailrc") && all.contains("notes.txt") && all.contains("thunderbird"))
        << all.join(',').toStdString();
    for (const auto& [heading, missing] : cut)
        ADD_FAILURE() << "the column " << heading.toStdString() << " is " << missing << " pixels too narrow";
    EXPECT_EQ(form->mailProgramEdit->text(), prog);
}

// There is no file called "mailer", so the typed name is completed to "mailer.exe".
TEST_F(MailProgramTest, NameWithoutExtensionGetsExe)
{
    QTemporaryDir bin;
    writeScript(bin.filePath(QStringLiteral("mailer.exe")));
    onDialog([&](QFileDialog& dlg) {
        dlg.setDirectory(bin.path());
        dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("mailer"));
        QMetaObject::invokeMethod(&dlg, "accept", Qt::DirectConnection);
    });
    EXPECT_EQ(FileChooser::BrowseForProgram(QStringLiteral("t"), QStringLiteral("old")), bin.filePath("mailer.exe"));
}

TEST_F(MailProgramTest, CancelLeavesTheBoxAsItWas)
{
    fullLoad();
    onDialog([](QFileDialog& dlg) { dlg.reject(); });
    form->onBrowseButtonClicked();
    EXPECT_EQ(form->mailProgramEdit->text(), "");
    EXPECT_FALSE(stored("MailProgram").has_value());

    // The second round starts with a filled box, to show that cancelling does not clear it.
    form->mailProgramEdit->setText(QStringLiteral("/opt/mail"));
    onDialog([](QFileDialog& dlg) { dlg.reject(); });
    form->onBrowseButtonClicked();
    EXPECT_EQ(form->mailProgramEdit->text(), "/opt/mail");
}

// File, title, filter, index and flags are both input and output. Cancelling overwrites them all,
// so a caller must not rely on its old values afterwards.
TEST_F(MailProgramTest, ShowOpenDialogRecordRules)
{
    QString file = QStringLiteral("x"), title = QStringLiteral("y"), filter = QStringLiteral("A|a:B|b");
    bool readOnly = false;
    int32_t index = 2, flags = 0x20 | 0x40;
    QString seenTitle;
    QStringList filters;
    onDialog([&](QFileDialog& dlg) {
        seenTitle = dlg.windowTitle();
        filters = dlg.nameFilters();
        dlg.reject();
    });
    EXPECT_FALSE(FileChooser::ShowOpenDialog(file, title, true, false, readOnly, true, filter, index, QDir::tempPath(),
                                         QStringLiteral("Pick"), QString(), nullptr, flags));
    EXPECT_EQ(seenTitle, "Pick");
    EXPECT_EQ(filters.size(), 2);
    // This is a text of length 1 holding a null character, not an empty text, so isEmpty() would
    // be false.
    EXPECT_EQ(file, QString(N));
    EXPECT_EQ(title, QString(N));
    EXPECT_EQ(filter, QString(N));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(flags, 0);

    // No dialog action is armed for these two calls, so they have to throw before a dialog opens;
    // otherwise the test would hang.
    QString tooLong(1025, QLatin1Char('a'));
    EXPECT_THROW(FileChooser::ShowOpenDialog(tooLong, title, true, false, readOnly, true, filter, index, QString(),
                                         QString(), QString(), nullptr, flags),
                 nb::RuntimeError);
    QString longTitle(513, QLatin1Char('a'));
    // A fresh name, so that only the title can be the cause of the error.
    QString okName;
    EXPECT_THROW(FileChooser::ShowOpenDialog(okName, longTitle, true, false, readOnly, true, filter, index, QString(),
                                         QString(), QString(), nullptr, flags),
                 nb::RuntimeError);
}

TEST_F(MailProgramTest, ChosenFileGivesPathTitleAndFilterEntry)
{
    QTemporaryDir dir;
    writeScript(dir.filePath(QStringLiteral("b.txt")));
    QString file, title, filter = QStringLiteral("Texts|*.txt|All|*");
    bool readOnly = false;
    int32_t index = 1, flags = 0;
    onDialog([&](QFileDialog& dlg) {
        dlg.setDirectory(dir.path());
        dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("b.txt"));
        QMetaObject::invokeMethod(&dlg, "accept", Qt::DirectConnection);
    });
    ASSERT_TRUE(FileChooser::ShowOpenDialog(file, title, true, false, readOnly, true, filter, index, dir.path(),
                                        QString(), QString(), nullptr, flags));
    EXPECT_EQ(file, dir.filePath("b.txt"));
    EXPECT_EQ(title, "b.txt");
    EXPECT_EQ(index, 1);
    // The filter comes back reduced to the chosen pair, with a null between description and
    // pattern: entry 1 of the two given.
    EXPECT_EQ(filter, QStringLiteral("Texts") + N + QStringLiteral("*.txt"));
    EXPECT_EQ(flags, 0x1004);
}

TEST_F(MailProgramTest, LaunchStartsOnlyAnOrdinaryVisibleFile)
{
    QTemporaryDir dir;
    // Folder and file name both contain a space. The "0|" below shows that "mail" was not split
    // off as an argument.
    const QString prog = writeScript(dir.filePath(QStringLiteral("My Mail/start mail")));
    form->mailProgramEdit->setText(prog);
    MailProgramLauncher::launch(form->mailProgramEdit->text());
    EXPECT_EQ(waitForContent(dir.filePath("My Mail/ran.txt"), 5000), "0|");

    const QString hidden = writeScript(dir.filePath(QStringLiteral("Hidden/.mail")));
    // An empty path, a folder, a missing file and a file hidden by its leading dot. The last is a
    // working script, so only the launcher's own check keeps it from running.
    for (const QString& p : {QString(), dir.filePath("Hidden"), dir.filePath("Hidden/missing"), hidden}) {
        form->mailProgramEdit->setText(p);
        MailProgramLauncher::launch(form->mailProgramEdit->text());
    }
    // There is no event to wait for when nothing happens, so a wrongly started script gets time to
    // write its file.
    QTest::qWait(300);
    EXPECT_FALSE(QFile::exists(dir.filePath("Hidden/ran.txt")));
    EXPECT_EQ(boxes.count(), 0);
}
