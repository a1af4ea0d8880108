#pragma once
#include "platform/agent/CharacterManifest.h"

#include <QDialog>
#include <QList>
#include <QTimer>
#include <memory>

class QLabel;
class QPushButton;

namespace nb {

class FrameRenderer;

// Lets the user browse the installed characters, each with an animated
// preview, its name and its description. After OK, chosen() is the one.
class CharacterChooser : public QDialog
{
    Q_OBJECT
public:
    CharacterChooser(QList<CharacterManifest> characters, const QString& current, QWidget* parent = nullptr);
    ~CharacterChooser() override;

    int index() const { return m_index; }
    void setIndex(int index);
    const CharacterManifest& chosen() const { return m_characters[m_index]; }

    QLabel* preview = nullptr;
    QLabel* name = nullptr;
    QLabel* description = nullptr;
    QPushButton* back = nullptr;
    QPushButton* next = nullptr;

private:
    void step();

    QList<CharacterManifest> m_characters;
    int m_index = 0;
    std::unique_ptr<FrameRenderer> m_renderer;
    int m_anim = -1, m_frame = 0;
    QTimer m_timer;
};

} // namespace nb
