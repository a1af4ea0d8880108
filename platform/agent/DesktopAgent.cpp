#include "platform/agent/DesktopAgent.h"

#include "platform/agent/AgentError.h"

namespace nb {

class DesktopAgent::Impl
{
};

DesktopAgent::DesktopAgent(QObject* parent) : DesktopAgent(defaultSearchPaths(), defaultOptionsFile(), parent) {}

DesktopAgent::DesktopAgent(const QStringList&, const QString&, QObject* parent) : AgentControl(parent), d(new Impl) {}

DesktopAgent::~DesktopAgent() = default;

AgentCharacters& DesktopAgent::Characters()
{
    throw AgentError(AgentError::NoCharacterInstalled, QStringLiteral("No character is installed."));
}

AgentPropertySheet& DesktopAgent::PropertySheet()
{
    throw AgentError(AgentError::NoCharacterInstalled, QStringLiteral("No character is installed."));
}

void DesktopAgent::ShowDefaultCharacterProperties() {}

QStringList DesktopAgent::defaultSearchPaths() { return {}; }

QString DesktopAgent::defaultOptionsFile() { return {}; }

} // namespace nb
