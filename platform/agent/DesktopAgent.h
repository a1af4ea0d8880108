#pragma once
#include "platform/agent/AgentControl.h"

#include <QStringList>
#include <memory>

namespace nb {

class AgentOptions;
class ListeningController;

// The real component: characters from installed character folders, drawn in
// their own windows on the desktop, speaking through libespeak-ng.
//
// Character folders are searched in searchPaths when given, otherwise beside
// the program (characters/), in the installed data folder and in
// $XDG_DATA_HOME/nimbrelle/characters. The component's own options live in
// $XDG_CONFIG_HOME/Nimbrelle/agent.conf unless optionsFile is given.
class DesktopAgent : public AgentControl
{
    Q_OBJECT
public:
    explicit DesktopAgent(QObject* parent = nullptr);
    DesktopAgent(const QStringList& searchPaths, const QString& optionsFile, QObject* parent = nullptr);
    ~DesktopAgent() override;

    AgentCharacters& Characters() override;
    AgentPropertySheet& PropertySheet() override;
    void ShowDefaultCharacterProperties() override;

    // The folders searched, in order.
    static QStringList defaultSearchPaths();
    static QString defaultOptionsFile();

    // The component's ears (for tests and the benchmark).
    ListeningController& listening();

private:
    class Impl;
    std::unique_ptr<Impl> d;
};

} // namespace nb
