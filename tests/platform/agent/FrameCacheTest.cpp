// Drawn frames are kept within a byte budget, the least recently used given
// up first, and dropped when the character changes size.
#include "AgentFixture.h"

#include "platform/agent/CharacterManifest.h"
#include "platform/agent/FrameCache.h"
#include "platform/agent/FrameRenderer.h"

#include <QImage>

using namespace nbtest;

namespace {

nb::FramePicture picture(int side)
{
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::red);
    return nb::FramePicture{QPixmap::fromImage(img), QRegion(0, 0, side, side)};
}

} // namespace

TEST(FrameCacheBudget, GivesUpTheLeastRecentlyUsedFirst)
{
    const qint64 one = nb::FrameCache::cost(picture(100));
    ASSERT_GE(one, 100 * 100 * 4);
    nb::FrameCache cache(3 * one);
    cache.insert(1, picture(100));
    cache.insert(2, picture(100));
    cache.insert(3, picture(100));
    ASSERT_NE(cache.find(1), nullptr); // 1 is now the most recent, 2 the oldest
    cache.insert(4, picture(100));
    EXPECT_EQ(cache.find(2), nullptr);
    EXPECT_NE(cache.find(1), nullptr);
    EXPECT_NE(cache.find(3), nullptr);
    EXPECT_NE(cache.find(4), nullptr);
    EXPECT_EQ(cache.bytes(), 3 * one);

    // A picture bigger than the whole budget is still kept, alone.
    cache.insert(5, picture(400));
    EXPECT_EQ(cache.count(), 1);
    EXPECT_NE(cache.find(5), nullptr);
    // Putting a key again replaces it rather than counting it twice.
    cache.insert(5, picture(100));
    EXPECT_EQ(cache.bytes(), one);
}

TEST(FrameCacheBudget, ABigCharacterKeepsWithinTheBudgetAndRedrawsWhatWasGivenUp)
{
    nb::CharacterManifest m;
    QString error;
    ASSERT_TRUE(m.read(QDir(shippedCharacters()).filePath(QStringLiteral("pell")), &error)) << error.toStdString();
    nb::FrameRenderer r(m);
    r.setSize(QSize(1024, 1024)); // 4 MiB a frame: a few dozen frames are over the budget
    int drawn = 0;
    for (int a = 0; a < m.animations.size() && drawn < 24; ++a)
        for (int f = 0; f < m.animations[a].frames.size() && drawn < 24; ++f, ++drawn) {
            const auto pic = r.frame(a, f, f % 3);
            ASSERT_EQ(pic.pixmap.size(), QSize(1024, 1024));
            EXPECT_LE(r.cache().bytes(), nb::FrameRenderer::CacheBudget);
        }
    ASSERT_EQ(drawn, 24);
    EXPECT_EQ(r.drawCount(), 24);
    EXPECT_LT(r.cache().count(), 24);

    // The newest frame is still there; the very first was given up.
    const int before = r.drawCount();
    r.frame(0, 0, 0);
    EXPECT_EQ(r.drawCount(), before + 1) << "redrawn";
    r.frame(0, 0, 0);
    EXPECT_EQ(r.drawCount(), before + 1) << "kept";

    r.setSize(QSize(64, 64));
    EXPECT_EQ(r.cache().count(), 0);
    EXPECT_EQ(r.frame(0, 0).pixmap.size(), QSize(64, 64));
}
