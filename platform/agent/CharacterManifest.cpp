/*
 * Turns a character folder's JSON description into plain data that the player can index without
 * further checks. read() works from the top down: it fetches the bytes through CharacterFiles,
 * checks the general fields, resolves artwork and sound names to paths inside the folder, and
 * tests the links between frames, animations and states last, when both ends are known. The lookup
 * methods rely on those checks and work on a manifest that read() has accepted.
 */
#include "platform/agent/CharacterManifest.h"

#include "platform/agent/CharacterFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>

namespace nb {

namespace {

// Keeps the artwork inside the character's own folder: a manifest from a
// downloaded character must not make the component read other files.
bool resolveFile(const CharacterFiles& files, const QString& name, qint64 cap, QString* out, QString* error)
{
    const std::optional<QString> path = files.resolve(name, cap, error);
    if (!path)
        return false;
    *out = *path;
    return true;
}

// A missing key and a value of another type are treated alike: "width": "128" is a string, so the
// fallback is returned.
double number(const QJsonObject& o, const char* key, double fallback)
{
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isDouble() ? v.toDouble() : fallback;
}

// Whole numbers bounded before the conversion: a manifest's 1e300 is no
// undefined behaviour, only a value out of range.
int integer(const QJsonObject& o, const char* key, int fallback)
{
    // The cast drops the fraction, before the caller's range check: a duration of 10.9 counts as
    // 10 and passes, 9.9 becomes 9 and is refused.
    return int(qBound(-2147483648.0, number(o, key, fallback), 2147483647.0));
}

} // namespace

bool CharacterManifest::read(const QString& path, QString* error)
{
    // Gives the code below a string to write to, so no failure path has to test for null.
    QString dummy;
    if (!error)
        error = &dummy;
    QFileInfo info(path);
    const QString file = info.isDir() ? QDir(path).filePath(QStringLiteral("manifest.json")) : path;
    // The manifest goes through the same resolve() as the artwork, so a manifest.json that is a
    // link out of the folder is refused too.
    const CharacterFiles files(QFileInfo(file).absolutePath());
    std::optional<QByteArray> bytes;
    if (const auto manifestPath = files.resolve(QFileInfo(file).fileName(), CharacterFiles::ManifestCap, error))
        bytes = CharacterFiles::read(*manifestPath, CharacterFiles::ManifestCap, error);
    if (!bytes) {
        error->prepend(QStringLiteral("no readable manifest at %1: ").arg(file));
        return false;
    }
    QJsonParseError pe;
    const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &pe);
    if (pe.error != QJsonParseError::NoError || !doc.isObject()) {
        *error = QStringLiteral("manifest is not a JSON object: %1").arg(pe.errorString());
        return false;
    }
    const QDir dir(files.root());
    const QJsonObject root = doc.object();
    *this = CharacterManifest();
    // The object has just been reset. A failure above leaves its earlier contents alone, while one
    // from here on leaves it partly filled, so use the data only after true.
    folder = dir.absolutePath();
    name = root.value(QLatin1String("name")).toString().trimmed();
    description = root.value(QLatin1String("description")).toString();
    identifier = root.value(QLatin1String("identifier")).toString();
    width = integer(root, "width", 0);
    height = integer(root, "height", 0);
    if (name.isEmpty()) {
        *error = QStringLiteral("the character has no name");
        return false;
    }
    if (QUuid::fromString(identifier).isNull()) {
        *error = QStringLiteral("the identifier is not a UUID");
        return false;
    }
    // One spelling, braces and capitals, for whatever form the file used; CharacterLibrary
    // compares these strings to find duplicates.
    identifier = QUuid::fromString(identifier).toString(QUuid::WithBraces).toUpper();
    // The upper limit also keeps both values within the int16_t in which DesktopCharacter stores
    // them.
    if (width < 1 || height < 1 || width > 4096 || height > 4096) {
        *error = QStringLiteral("frame size out of range");
        return false;
    }
    for (const QJsonValue& m : root.value(QLatin1String("mouths")).toArray()) {
        QString p;
        if (!resolveFile(files, m.toString(), CharacterFiles::ArtworkCap, &p, error))
            return false;
        mouths << p;
    }
    // Names are only collected here, since the animations they refer to have not been read yet;
    // the loop at the end checks them.
    const QJsonObject st = root.value(QLatin1String("states")).toObject();
    for (auto it = st.begin(); it != st.end(); ++it) {
        QStringList names;
        for (const QJsonValue& v : it.value().toArray())
            names << v.toString();
        states.insert(it.key(), names);
    }

    const QJsonValue animsValue = root.value(QLatin1String("animations"));
    if (!animsValue.isArray()) {
        *error = QStringLiteral("no animation list");
        return false;
    }
    for (const QJsonValue& av : animsValue.toArray()) {
        const QJsonObject ao = av.toObject();
        Animation a;
        a.name = ao.value(QLatin1String("name")).toString();
        // The animation is appended at the end of this loop, so find() sees just the ones before
        // it. It ignores case: "Wave" after "wave" counts as named twice.
        if (a.name.isEmpty() || find(a.name) >= 0) {
            *error = QStringLiteral("an animation without a name or named twice (\"%1\")").arg(a.name);
            return false;
        }
        const QJsonArray frames = ao.value(QLatin1String("frames")).toArray();
        if (frames.isEmpty()) {
            *error = QStringLiteral("animation \"%1\" has no frames").arg(a.name);
            return false;
        }
        for (const QJsonValue& fv : frames) {
            const QJsonObject fo = fv.toObject();
            Frame fr;
            // A missing duration becomes 100 ms, but an explicit 0 is refused. The lower limit
            // keeps the frame timer from firing without pause.
            fr.duration = integer(fo, "duration", 100);
            if (fr.duration < 10 || fr.duration > 60000) {
                *error = QStringLiteral("animation \"%1\": frame duration out of range").arg(a.name);
                return false;
            }
            for (const QJsonValue& lv : fo.value(QLatin1String("images")).toArray()) {
                Layer l;
                QString image;
                // A bare file name is the short form of a layer and keeps the struct's defaults;
                // the fallbacks below repeat those defaults for the long form.
                if (lv.isString()) {
                    image = lv.toString();
                } else {
                    const QJsonObject lo = lv.toObject();
                    image = lo.value(QLatin1String("image")).toString();
                    l.x = number(lo, "x", 0);
                    l.y = number(lo, "y", 0);
                    l.rotate = number(lo, "rotate", 0);
                    l.originX = number(lo, "originX", 0);
                    l.originY = number(lo, "originY", 0);
                    l.scale = number(lo, "scale", 1);
                    l.opacity = number(lo, "opacity", 1);
                }
                if (!resolveFile(files, image, CharacterFiles::ArtworkCap, &l.image, error)) {
                    error->prepend(QStringLiteral("animation \"%1\": ").arg(a.name));
                    return false;
                }
                fr.layers << l;
            }
            if (fo.contains(QLatin1String("sound")) && !resolveFile(files, fo.value(QLatin1String("sound")).toString(), CharacterFiles::SoundCap, &fr.sound, error))
                return false;
            for (const QJsonValue& bv : fo.value(QLatin1String("branches")).toArray()) {
                const QJsonObject bo = bv.toObject();
                // A branch without "frame" gets -1 and is refused below; one without "probability"
                // gets 0 and is never taken.
                fr.branches << Branch{integer(bo, "frame", -1), integer(bo, "probability", 0)};
            }
            fr.exit = integer(fo, "exit", -1);
            a.frames << fr;
        }
        // Runs after all frames are read, because a branch or exit may point forward to a later
        // frame.
        for (const Frame& fr : a.frames) {
            // Each share is a percentage, so the sum cannot overflow.
            int total = 0;
            for (const Branch& b : fr.branches) {
                if (b.frame < 0 || b.frame >= a.frames.size() || b.probability < 0 || b.probability > 100) {
                    *error = QStringLiteral("animation \"%1\": bad branch").arg(a.name);
                    return false;
                }
                // Shares of 60 and 30 leave 10 percent for the next frame; 60 and 50 make 110 and
                // are refused. Leaving the loop once past 100 keeps the sum at 200 or less.
                total += b.probability;
                if (total > 100)
                    break;
            }
            // With four frames an exit may be -1 to 3.
            if (total > 100 || fr.exit < -1 || fr.exit >= a.frames.size()) {
                *error = QStringLiteral("animation \"%1\": bad branch or exit").arg(a.name);
                return false;
            }
        }
        animations << a;
    }
    // After this, a name returned by stateAnimation() is either empty or one that find() knows.
    for (auto it = states.begin(); it != states.end(); ++it)
        for (const QString& n : it.value())
            if (find(n) < 0) {
                *error = QStringLiteral("state \"%1\" names the unknown animation \"%2\"").arg(it.key(), n);
                return false;
            }
    return true;
}

// An empty name gives -1, since read() accepts no unnamed animation. Callers can therefore pass
// stateAnimation() straight in and test the result once.
int CharacterManifest::find(const QString& animation) const
{
    for (int i = 0; i < animations.size(); ++i)
        if (animations[i].name.compare(animation, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString CharacterManifest::stateAnimation(const QString& state, int pick) const
{
    const QStringList names = states.value(state);
    if (names.isEmpty())
        return {};
    // Wraps any pick into the list, negative ones included: with three names, 4 gives index 1, and
    // -1 gives (-1 + 3) % 3 = 2, the last.
    return names.at(((pick % names.size()) + names.size()) % names.size());
}

int CharacterManifest::stateCount(const QString& state) const
{
    return int(states.value(state).size());
}

QStringList CharacterManifest::animationNames() const
{
    QStringList out;
    for (const Animation& a : animations)
        out << a.name;
    return out;
}

} // namespace nb
