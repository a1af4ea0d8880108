// Characters are data: the shipped ones are complete, broken ones are refused.
#include "AgentFixture.h"

#include "platform/agent/CharacterLibrary.h"
#include "platform/agent/CharacterManifest.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <sys/stat.h>

using namespace nbtest;

// Checks the shipped characters through CharacterLibrary, then damages a fresh copy of "pell" in
// one way per case and expects it to be turned away by CharacterManifest::read, by the library's
// list and by the agent's Load. A Breakage edits the parsed manifest, the files of the copy, or
// both; the test then writes the manifest back, unless the case emptied the object to say it has
// dealt with that file itself. The last test loads from a folder that does not exist.
TEST(ShippedCharacters, AreCompleteAndDistinct)
{
    nb::CharacterLibrary lib({shippedCharacters()});
    const auto all = lib.installed();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].name, QStringLiteral("Nimby"));
    EXPECT_EQ(all[1].name, QStringLiteral("Pell"));
    EXPECT_NE(all[0].identifier, all[1].identifier);
    for (const auto& m : all) {
        EXPECT_GE(m.animations.size(), 20) << m.name.toStdString();
        EXPECT_EQ(m.mouths.size(), 3);
        for (const char* state : {"Showing", "Hiding", "Speaking", "Idling", "MovingLeft", "MovingRight", "MovingUp", "MovingDown", "Greeting"})
            EXPECT_GT(m.stateCount(QLatin1String(state)), 0) << state;
        for (const char* role : {"Wave", "Congratulate", "Read", "ReadReturn", "Processing", "Announce", "RestPose"})
            EXPECT_GE(m.find(QLatin1String(role)), 0) << role;
    }
    nb::CharacterManifest pell;
    EXPECT_TRUE(lib.find(QStringLiteral("b94e0d72-15a8-4f3c-8d6b-2c47e9a1f053"), &pell)) << "any case, no braces";
    EXPECT_EQ(pell.name, QStringLiteral("Pell"));
}

namespace {

struct Breakage
{
    // Also becomes part of the test's name, so two labels must still differ once their punctuation
    // and spaces have turned into underscores.
    const char* what;
    // Receives the parsed manifest and the folder of the copy. Leaving the object empty keeps the
    // test from writing manifest.json again.
    std::function<void(QJsonObject&, const QString& dir)> apply;
};

// Changes the first frame of the first animation. Qt's JSON containers are values, so each level
// taken out is a copy, and the change has to be put back step by step: frame, frames, animation,
// animations, manifest. The caller's object is changed in place, which is why the cases can ignore
// the result.
QJsonObject firstFrame(QJsonObject& m, std::function<void(QJsonObject&)> change)
{
    QJsonArray anims = m["animations"].toArray();
    QJsonObject a = anims[0].toObject();
    QJsonArray frames = a["frames"].toArray();
    QJsonObject f = frames[0].toObject();
    change(f);
    frames[0] = f;
    a["frames"] = frames;
    anims[0] = a;
    m["animations"] = anims;
    return m;
}

class BrokenManifest : public ::testing::TestWithParam<Breakage>
{
};

} // namespace

TEST_P(BrokenManifest, IsRefusedAndLoadingItThrows)
{
    QTemporaryDir tmp;
    // The copy sits one level down so that the temporary folder can serve as the library's root,
    // and so that files a case puts at "../" lie outside the character yet are still removed with
    // the test.
    const QString dir = tmp.filePath(QStringLiteral("broken"));
    QDir().mkpath(dir);
    const QString src = QDir(shippedCharacters()).filePath(QStringLiteral("pell"));
    for (const QString& f : QDir(src).entryList(QDir::Files))
        QFile::copy(QDir(src).filePath(f), QDir(dir).filePath(f));
    QFile mf(QDir(dir).filePath(QStringLiteral("manifest.json")));
    ASSERT_TRUE(mf.open(QIODevice::ReadOnly));
    // Parsed while the copy is still whole, so each case starts from a good manifest and adds a
    // single fault.
    QJsonObject m = QJsonDocument::fromJson(mf.readAll()).object();
    mf.close();
    GetParam().apply(m, dir);
    // Writing here after a case had replaced the file would undo the case: it would fill in a
    // deleted manifest or write through a link. Opening a FIFO for writing would block, as nothing
    // reads it.
    if (!m.isEmpty()) {
        ASSERT_TRUE(mf.open(QIODevice::WriteOnly | QIODevice::Truncate));
        mf.write(QJsonDocument(m).toJson());
        mf.close();
    }

    nb::CharacterManifest read;
    QString error;
    EXPECT_FALSE(read.read(dir, &error));
    EXPECT_FALSE(error.isEmpty());

    nb::CharacterLibrary lib({tmp.path()});
    EXPECT_TRUE(lib.installed().isEmpty()) << "a broken character is not offered";

    nb::DesktopAgent agent({tmp.path()}, tmp.filePath(QStringLiteral("agent.conf")));
    // Caught by hand instead of with EXPECT_THROW, because the error's number matters as well as
    // its type. FAIL leaves the test if Load returns normally.
    try {
        agent.Characters().Load(QStringLiteral("Genie"), dir);
        FAIL() << "loaded";
    } catch (const nb::AgentError& e) {
        EXPECT_EQ(e.Number, nb::AgentError::BrokenCharacter);
    }
    // With no path given, Load looks for an installed character. The broken one does not count as
    // installed, so the number differs from the one for a folder named outright.
    try {
        agent.Characters().Load(QStringLiteral("Genie"));
        FAIL() << "loaded";
    } catch (const nb::AgentError& e) {
        EXPECT_EQ(e.Number, nb::AgentError::NoCharacterInstalled);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenManifest,
    ::testing::Values(
        Breakage{"not JSON", [](QJsonObject& m, const QString& d) {
                     QFile f(QDir(d).filePath("manifest.json"));
                     (void)f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                     // The text stops inside an array, so the parser reaches the end of the file
                     // too early.
                     f.write("{ \"name\": \"Pell\", \"animations\": [");
                     m = QJsonObject();
                 }},
        Breakage{"no manifest", [](QJsonObject& m, const QString& d) {
                     QFile::remove(QDir(d).filePath("manifest.json"));
                     m = QJsonObject();
                 }},
        Breakage{"no name", [](QJsonObject& m, const QString&) { m.remove("name"); }},
        Breakage{"identifier not a UUID", [](QJsonObject& m, const QString&) { m["identifier"] = "pell-1"; }},
        Breakage{"zero frame size", [](QJsonObject& m, const QString&) { m["width"] = 0; }},
        Breakage{"huge frame size", [](QJsonObject& m, const QString&) { m["height"] = 100000; }},
        Breakage{"no animations", [](QJsonObject& m, const QString&) { m.remove("animations"); }},
        Breakage{"missing artwork", [](QJsonObject&, const QString& d) { QFile::remove(QDir(d).filePath("body.svg")); }},
        Breakage{"artwork outside the folder", [](QJsonObject& m, const QString&) {
                     // Leads out of the character's folder by relative steps; the next case does
                     // the same with an absolute path.
                     firstFrame(m, [](QJsonObject& f) { f["images"] = QJsonArray{"../../etc/passwd"}; });
                 }},
        Breakage{"absolute artwork path", [](QJsonObject& m, const QString&) {
                     firstFrame(m, [](QJsonObject& f) { f["images"] = QJsonArray{"/etc/hostname"}; });
                 }},
        Breakage{"artwork linked to a file outside the folder", [](QJsonObject&, const QString& d) {
                     const QString body = QDir(d).filePath("body.svg");
                     const QString outside = QDir(d).filePath("../outside.svg");
                     QFile::rename(body, outside);
                     // The artwork itself is still good and can be read through the link, so the
                     // only thing left to refuse is where the link leads.
                     QFile::link(outside, body);
                 }},
        Breakage{"manifest linked to one outside the folder", [](QJsonObject& m, const QString& d) {
                     const QString file = QDir(d).filePath("manifest.json");
                     QFile f(QDir(d).filePath("../elsewhere.json"));
                     (void)f.open(QIODevice::WriteOnly | QIODevice::Truncate);
                     // A complete, valid manifest goes into the outside file, so again only its
                     // place can be the reason for refusal.
                     f.write(QJsonDocument(m).toJson());
                     f.close();
                     QFile::remove(file);
                     QFile::link(f.fileName(), file);
                     m = QJsonObject();
                 }},
        Breakage{"manifest is a FIFO", [](QJsonObject& m, const QString& d) {
                     const QString file = QDir(d).filePath("manifest.json");
                     QFile::remove(file);
                     // The name has to be free first, since mkfifo fails on an existing path.
                     // Nothing ever writes to the FIFO, so a reader that simply opened it would
                     // hang the test instead of failing it.
                     ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
                     m = QJsonObject();
                 }},
        Breakage{"artwork is a FIFO", [](QJsonObject&, const QString& d) {
                     const QString body = QDir(d).filePath("body.svg");
                     QFile::remove(body);
                     ASSERT_EQ(::mkfifo(QFile::encodeName(body).constData(), 0600), 0);
                 }},
        Breakage{"artwork larger than the cap", [](QJsonObject&, const QString& d) {
                     QFile f(QDir(d).filePath("body.svg"));
                     (void)f.open(QIODevice::ReadWrite);
                     // Opened without Truncate, so the file still begins with the real artwork and
                     // is at fault only in its size, 67108864 bytes.
                     f.resize(64 * 1024 * 1024); // sparse: costs no disk
                 }},
        Breakage{"branch probabilities adding past the integer range", [](QJsonObject& m, const QString&) {
                     // The three add up to 4294967298. Kept in 32 bits that wraps round to 2,
                     // which would look like an acceptable total below 100.
                     firstFrame(m, [](QJsonObject& f) {
                         f["branches"] = QJsonArray{QJsonObject{{"frame", 0}, {"probability", 2147483647}},
                                                    QJsonObject{{"frame", 0}, {"probability", 2147483647}},
                                                    QJsonObject{{"frame", 0}, {"probability", 4}}};
                     });
                 }},
        Breakage{"probability beyond any integer", [](QJsonObject& m, const QString&) {
                     // 1e300 is a legal JSON number but fits no integer type, so it has to be
                     // ruled out before it is converted; in C++ such a conversion is undefined.
                     firstFrame(m, [](QJsonObject& f) { f["branches"] = QJsonArray{QJsonObject{{"frame", 0}, {"probability", 1e300}}}; });
                 }},
        Breakage{"branch past the end", [](QJsonObject& m, const QString&) {
                     // The probability of 50 is acceptable by itself, leaving the frame index as
                     // the only fault.
                     firstFrame(m, [](QJsonObject& f) { f["branches"] = QJsonArray{QJsonObject{{"frame", 99}, {"probability", 50}}}; });
                 }},
        Breakage{"branches above 100 percent", [](QJsonObject& m, const QString&) {
                     firstFrame(m, [](QJsonObject& f) {
                         // Each value is within 100 on its own, but together they make 110, so the
                         // sum has to be checked.
                         f["branches"] = QJsonArray{QJsonObject{{"frame", 0}, {"probability", 70}}, QJsonObject{{"frame", 0}, {"probability", 40}}};
                     });
                 }},
        Breakage{"frame duration of zero", [](QJsonObject& m, const QString&) { firstFrame(m, [](QJsonObject& f) { f["duration"] = 0; }); }},
        Breakage{"state naming an unknown animation", [](QJsonObject& m, const QString&) {
                     QJsonObject s = m["states"].toObject();
                     s["Showing"] = QJsonArray{"Appear"};
                     m["states"] = s;
                 }},
        Breakage{"animation without frames", [](QJsonObject& m, const QString&) {
                     QJsonArray a = m["animations"].toArray();
                     a.append(QJsonObject{{"name", "Empty"}, {"frames", QJsonArray{}}});
                     m["animations"] = a;
                 }},
        Breakage{"animation named twice", [](QJsonObject& m, const QString&) {
                     QJsonArray a = m["animations"].toArray();
                     a.append(a[0]);
                     m["animations"] = a;
                 }}),
    [](const ::testing::TestParamInfo<Breakage>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names: "not JSON"
        // becomes "not_JSON". The cast matters because isalnum is undefined for negative char
        // values.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(NoCharacters, LoadingTheDefaultThrows)
{
    QTemporaryDir tmp;
    // "none" is never created, so the library is given a folder that is missing rather than empty.
    nb::DesktopAgent agent({tmp.filePath(QStringLiteral("none"))}, tmp.filePath(QStringLiteral("agent.conf")));
    EXPECT_THROW(agent.Characters().Load(QStringLiteral("Genie")), nb::AgentError);
}
