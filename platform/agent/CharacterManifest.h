#pragma once
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace nb {

// One installed character as its folder describes it in manifest.json:
//
//   { "name", "description", "identifier" ("{uuid}"), "width", "height"
//       (the frame size in design pixels; the character's size at load),
//     "mouths": [closed, open, wide]  full-frame SVG overlays for speech,
//     "states": { "Showing": [...], "Hiding", "Speaking", "Idling",
//                 "MovingLeft", "MovingRight", "MovingUp", "MovingDown",
//                 "Greeting" }  animation names the component plays itself,
//     "animations": [ { "name", "frames": [ { "duration" (ms),
//         "images": ["file.svg" | {"image", "x", "y", "rotate", "originX",
//                    "originY", "scale", "opacity"}],
//         "sound": "file.wav", "branches": [{"frame", "probability"}],
//         "exit": frame } ] } ] }
//
// Every image is an SVG file of the folder drawn over the whole frame; layers
// are painted in order. A frame's branches are taken by chance after it
// (probabilities in percent), otherwise the next frame follows; "exit" is
// where a stopped animation continues to end gracefully (-1: end at once).
class CharacterManifest
{
public:
    struct Layer
    {
        QString image; // absolute path
        double x = 0, y = 0, rotate = 0, originX = 0, originY = 0, scale = 1, opacity = 1;
    };
    struct Branch
    {
        int frame = 0;
        int probability = 0;
    };
    struct Frame
    {
        int duration = 100;
        QList<Layer> layers;
        QString sound; // absolute path or empty
        QList<Branch> branches;
        int exit = -1;
    };
    struct Animation
    {
        QString name;
        QList<Frame> frames;
    };

    QString folder;
    QString name;
    QString description;
    QString identifier;
    int width = 0;
    int height = 0;
    QStringList mouths; // absolute paths, may be empty
    QMap<QString, QStringList> states;
    QList<Animation> animations;

    // Reads the manifest of a character folder (or a manifest file). Returns
    // false with a reason in error when it is missing, malformed, names a file
    // outside the folder or one that is not there, or breaks a rule above.
    bool read(const QString& path, QString* error);

    // Index in animations by name, compared without regard to case; -1.
    int find(const QString& animation) const;
    // The first animation of a state that the character has; empty if none.
    QString stateAnimation(const QString& state, int pick = 0) const;
    int stateCount(const QString& state) const;
    QStringList animationNames() const;
};

} // namespace nb
