#include "runtime/component/Component.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <elf.h>
#include <gtest/gtest.h>

// The host's view: the library found through the registry, instances made
// from stored bags by class ID, nothing of the library linked or included.
namespace {
const QString kProgId = QStringLiteral("zephContainers.ZephContainer");
constexpr nb::DispId kCaption = 0x6803000A;
constexpr nb::DispId kHwnd = 0x60030020;
constexpr nb::DispId kAutoSizeChildren = 0x6803000E;

// The names a 64-bit ELF shared library defines for other files to use.
QStringList exportedNames(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    const QByteArray elf = f.readAll();
    const char* base = elf.constData();
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(base);
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(base + header->e_shoff);
    QStringList names;
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        const char* strings = base + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(base + sections[i].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t j = 1; j < count; ++j) {
            const Elf64_Sym& sym = symbols[j];
            const int type = ELF64_ST_TYPE(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF || (type != STT_FUNC && type != STT_OBJECT))
                continue;
            // Type information of other libraries' classes, which the
            // sanitizer build exports weakly for its checks.
            if (type == STT_OBJECT && ELF64_ST_BIND(sym.st_info) == STB_WEAK)
                continue;
            names.append(QString::fromLatin1(strings + sym.st_name));
        }
    }
    names.sort();
    return names;
}

nb::PropertyBag parse(const char* text)
{
    auto r = nb::PropertyBagText::parse(QString::fromLatin1(text));
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void; after a failed
    // parse the test goes on with whatever bag came back.
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return r.bag;
}
} // namespace

TEST(HostedContainer, NewMessagesWindowFromStoredBags)
{
    nb::TemporaryComponentRegistry reg;
    ASSERT_TRUE(reg.registerLibraries(qEnvironmentVariable("NB_PLUGIN_DIR"), {QStringLiteral("zephcase")}));
    const auto classId = nb::ComponentRegistry::classIdOf(kProgId);
    ASSERT_TRUE(classId.has_value());

    QWidget form;
    form.resize(460, 260);
    const nb::PropertyBag mainBag = parse("autosizechildrentype = 3\nautosizechildren = -1 'True\n");
    const nb::PropertyBag topBag = parse("borderstyle = 4\ncaption = \"Messages\"\nautosizechildren = -1 'True\n");
    const nb::PropertyBag bottomBag =
        parse("borderstyle = 4\ncaption = \"Message Content\"\nautosizechildren = -1 'True\n");
    auto zmain = nb::ComponentFactory::create(*classId, &form, &mainBag);
    ASSERT_TRUE(zmain && zmain->widget());
    auto ztop = nb::ComponentFactory::create(*classId, zmain->widget(), &topBag);
    auto zbottom = nb::ComponentFactory::create(*classId, zmain->widget(), &bottomBag);
    // The tops decide the stacking order: 0 puts this one first, 2000 puts the other below it. The
    // layout then replaces both values.
    ztop->extender().setTop(0);
    zbottom->extender().setTop(2000);
    auto* list = new QWidget(ztop->widget());
    list->show();
    auto* body = new QWidget(zbottom->widget());
    body->show();
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));

    ztop->put(kCaption, QStringLiteral("There are 3 unread messages"));
    EXPECT_EQ(ztop->get(kCaption).toString(), QStringLiteral("There are 3 unread messages"));
    EXPECT_NE(zmain->call(kHwnd).toInt(), 0);
    EXPECT_TRUE(zmain->get(kAutoSizeChildren).toBool());

    for (QSize s : {QSize(420, 240), QSize(300, 400)}) {
        // The extender takes twips, 15 to a pixel: 420 by 240 pixels become 6300 by 3600.
        zmain->extender().setWidth(s.width() * 15);
        zmain->extender().setHeight(s.height() * 15);
        QCoreApplication::processEvents();
        const QRect t = ztop->widget()->geometry();
        const QRect b = zbottom->widget()->geometry();
        EXPECT_NEAR(t.height(), b.height(), 1);
        EXPECT_LT(t.bottom(), b.top());
        // A margin of 50 twips on both sides is 100 twips, about 6.7 pixels, hence 7 with a
        // tolerance of one.
        EXPECT_NEAR(t.width(), s.width() - 7, 1);
        EXPECT_GT(list->y(), 10) << "below the caption bar";
        EXPECT_NEAR(body->width(), b.width() - 7, 1);
    }
    form.grab().save(QDir(nbtest::outputDir(QStringLiteral("container"))).filePath(QStringLiteral("hosted.png")));
    const QString path = QDir(qEnvironmentVariable("NB_PLUGIN_DIR")).filePath(QStringLiteral("libzephcase.so"));
    nb::ComponentLibrary* lib = nb::ComponentLibrary::open(path);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(lib->DllCanUnloadNow(), nb::HResults::False) << "instances are alive";
    // The inner containers go before the outer one, whose widget is their parent. Only with all
    // three released does the library's answer change to Ok.
    ztop.reset();
    zbottom.reset();
    zmain.reset();
    EXPECT_EQ(lib->DllCanUnloadNow(), nb::HResults::Ok);
}

// The library offers hosts its four entry points and nothing else.
TEST(HostedContainer, TheLibraryExportsOnlyItsEntryPoints)
{
    const QString path = QDir(qEnvironmentVariable("NB_PLUGIN_DIR")).filePath(QStringLiteral("libzephcase.so"));
    EXPECT_EQ(exportedNames(path), (QStringList{QStringLiteral("DllCanUnloadNow"), QStringLiteral("DllGetClassObject"),
                                                QStringLiteral("DllRegisterServer"),
                                                QStringLiteral("DllUnregisterServer")}));
}
