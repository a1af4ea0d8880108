/*
 * Joins the loaded characters, the options, the property sheet and speech input into one control
 * for the client. Each character's signals are forwarded as the control's own, so a client
 * connects once, whatever is loaded later. A new default character travels through the options:
 * the chooser stores it there, and the change signal leads to the swap and then to the client's
 * event.
 */
#include "platform/agent/DesktopAgent.h"

#include "platform/agent/AgentError.h"
#include "platform/agent/AgentOptions.h"
#include "platform/agent/CharacterChooser.h"
#include "platform/agent/DesktopCharacter.h"
#include "platform/agent/DesktopPropertySheet.h"
#include "platform/agent/ListeningController.h"
#include "platform/agent/LoadedCharacters.h"
#include "platform/agent/PocketSphinxRecognizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace nb {

class DesktopAgent::Impl
{
public:
    Impl(const QStringList& paths, const QString& optionsFile)
        : options(optionsFile), characters(CharacterLibrary(paths), options), sheet(options),
          listening(options, [] { return std::make_unique<PocketSphinxRecognizer>(); })
    {
    }

    // Must stay first: the other members are constructed from it. Members are built in this order
    // and destroyed in reverse, so the options also outlive them.
    AgentOptions options;
    LoadedCharacters characters;
    DesktopPropertySheet sheet;
    ListeningController listening;
};

DesktopAgent::DesktopAgent(QObject* parent) : DesktopAgent(defaultSearchPaths(), defaultOptionsFile(), parent) {}

DesktopAgent::DesktopAgent(const QStringList& searchPaths, const QString& optionsFile, QObject* parent)
    : AgentControl(parent), d(std::make_unique<Impl>(searchPaths, optionsFile))
{
    // Qt must know the type before a queued connection can carry it.
    qRegisterMetaType<nb::AgentUserInput>();
    // Runs for a character handed over by LoadedCharacters and ties it to this control and to the
    // listening. HideEvent is renamed on the way, because Hide is already a request on the
    // character.
    d->characters.onLoaded = [this](DesktopCharacter& c) {
        connect(&c, &DesktopCharacter::Command, this, &AgentControl::Command);
        connect(&c, &DesktopCharacter::IdleStart, this, &AgentControl::IdleStart);
        connect(&c, &DesktopCharacter::HideEvent, this, &AgentControl::Hide);
        connect(&c, &DesktopCharacter::DragComplete, this, &AgentControl::DragComplete);
        connect(&c, &DesktopCharacter::DblClick, this, &AgentControl::DblClick);
        d->listening.attach(c);
    };
    // The listening key talks to the first character on the screen.
    d->listening.keyCharacter = [this]() -> DesktopCharacter* {
        // Visible() is also true while a Show is still waiting in the queue, so a character on its
        // way in can be picked.
        for (DesktopCharacter* c : d->characters.characters())
            if (c->Visible())
                return c;
        return nullptr;
    };
    // Queued: a choice made inside a client's call (the chooser) reaches the
    // client from the event loop, as every other event does.
    connect(&d->options, &AgentOptions::defaultCharacterChanged, this,
            [this](const QString& identifier) {
                CharacterManifest m;
                if (!d->characters.library().find(identifier, &m))
                    return; // not installed here: keep what is loaded
                // The swap comes before the signal, so a client's handler already finds the new
                // character. The identifier sent is the manifest's normalised spelling, not the
                // text in the options.
                d->characters.replaceDefaults(m);
                emit DefaultCharacterChange(m.identifier);
            },
            Qt::QueuedConnection);
}

DesktopAgent::~DesktopAgent() = default;

AgentCharacters& DesktopAgent::Characters()
{
    return d->characters;
}

ListeningController& DesktopAgent::listening()
{
    return d->listening;
}

AgentPropertySheet& DesktopAgent::PropertySheet()
{
    return d->sheet;
}

void DesktopAgent::ShowDefaultCharacterProperties()
{
    // Stays empty when looking up the default throws AgentError; the chooser then opens all the
    // same.
    QString current;
    try {
        current = d->characters.defaultCharacter().identifier;
    } catch (const AgentError&) {
    }
    CharacterChooser chooser(d->characters.library().installed(), current);
    if (chooser.exec() != QDialog::Accepted || chooser.index() < 0)
        return;
    // Nothing is reloaded here; that hangs on defaultCharacterChanged, handled in the constructor.
    d->options.setDefaultCharacter(chooser.chosen().identifier);
}

QStringList DesktopAgent::defaultSearchPaths()
{
    // The order decides: CharacterLibrary lets the earlier folder win, so a character beside the
    // program hides one with the same identifier in the user's data folder.
    QStringList paths;
    const QDir programFolder(QCoreApplication::applicationDirPath());
    paths << programFolder.filePath(QStringLiteral("characters"));
    // Installed under any prefix: <prefix>/bin/nimbrelle reads <prefix>/share.
    paths << QDir::cleanPath(programFolder.filePath(QStringLiteral("../share/nimbrelle/characters")));
#ifdef NB_INSTALL_DATADIR
    // The macro must be a string literal, since the suffix is joined to it at compile time.
    paths << QStringLiteral(NB_INSTALL_DATADIR "/characters");
#endif
    paths << QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath(QStringLiteral("nimbrelle/characters"));
    // A program in /usr/bin yields /usr/share/nimbrelle/characters above, which may equal the
    // compiled-in folder. The match is textual, hence cleanPath() on the relative one.
    paths.removeDuplicates();
    return paths;
}

QString DesktopAgent::defaultOptionsFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)).filePath(QStringLiteral("Nimbrelle/agent.conf"));
}

} // namespace nb
