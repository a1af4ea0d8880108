/*
 * Checks that the profile box offers the mail stores found when the settings window loads, and
 * that it can show a stored name outside that list.
 */
#include "tests/app/settings/window/SettingsFixture.h"
#include "tests/platform/mapi/MailStoreFixture.h"

#include <QComboBox>

namespace {

// Stores to offer, made before the settings window loads.
struct TwoStores : MailStoreHome
{
    TwoStores()
    {
        makeMaildir(QStringLiteral("Maildir"));
        write(QStringLiteral("spool/user"), mboxEntry(message("x")));
    }
};

// The order of the bases matters: TwoStores is constructed first, so its files exist when
// SettingsFixture builds the window.
class ProfileBoxTest : public TwoStores, public SettingsFixture
{
};

QStringList items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

} // namespace

TEST_F(ProfileBoxTest, OffersTheProfilesAndShowsTheStoredName)
{
    EXPECT_EQ(items(form->profileBox), (QStringList{"Maildir", "Local Mailbox"}));
    store(QStringLiteral("MAPIusername"), QStringLiteral("typed by hand"));
    fullLoad();
    EXPECT_EQ(form->profileBox->currentText(), QStringLiteral("typed by hand"));
    EXPECT_EQ(form->profileBox->count(), 2);
}

TEST(ProfileBox, NoProfiles)
{
    MailStoreHome none;
    // The empty TestBody makes the fixture a concrete type.
    struct Empty : SettingsFixture {
        void TestBody() override {}
    } f;
    EXPECT_EQ(f.form->profileBox->count(), 0);
}
