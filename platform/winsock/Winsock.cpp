/*
 * Runs one QTcpSocket at a time and turns its signals into the control's state and events. Connect
 * builds a fresh socket and returns; later signals advance m_state, fill m_received and raise the
 * public events, and GetData empties the buffer. Neither a peer's close nor an error brings the
 * state back to sckClosed, so the owner calls Close before connecting again. m_generation ties a
 * deferred error to the attempt that queued it.
 */
#include "platform/winsock/Winsock.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcWinsock, "nimbrelle.winsock")

namespace nb {

namespace {

int16_t errorNumber(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError: return Winsock::sckConnectionRefused;
    case QAbstractSocket::HostNotFoundError: return Winsock::sckHostNotFound;
    case QAbstractSocket::SocketTimeoutError: return Winsock::sckTimedout;
    case QAbstractSocket::NetworkError: return Winsock::sckNetworkUnreachable;
    default: return Winsock::sckSocketError;
    }
}

} // namespace

Winsock::Winsock(QObject* parent)
    : QObject(parent)
{
}

Winsock::~Winsock()
{
    dropSocket();
}

int16_t Winsock::State() const
{
    return m_state;
}

void Winsock::Connect()
{
    if (m_state != sckClosed) {
        raiseErrorLater(sckAlreadyConnected, QStringLiteral("Wrong protocol or connection state for the requested transaction or request"));
        return;
    }
    dropSocket();
    m_received.clear();
    ++m_generation;
    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &Winsock::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &Winsock::onDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &Winsock::onError);
    connect(m_socket, &QTcpSocket::connected, this, [this] { m_state = sckConnected; });
    connect(m_socket, &QTcpSocket::hostFound, this, [this] {
        if (m_state == sckResolvingHost)
            m_state = sckConnecting;
    });
    // Set before connectToHost, so signals emitted while that call runs move the state on from
    // here and are not overwritten afterwards.
    m_state = sckResolvingHost;
    if (RemotePort < 1 || RemotePort > 65535) {
        raiseErrorLater(sckSocketError, QStringLiteral("Invalid port number"));
        return;
    }
    m_connecting = true;
    m_socket->connectToHost(RemoteHost, quint16(RemotePort));
    m_connecting = false;
}

void Winsock::GetData(QByteArray& data)
{
    data = m_received;
    m_received.clear();
}

void Winsock::Close()
{
    ++m_generation;
    dropSocket();
    m_received.clear();
    m_state = sckClosed;
}

// The member is cleared first, so a slot still running further up the stack sees that the socket
// is gone. The signals are cut before abort, which keeps it from raising events, and deletion is
// deferred because this may be called from a handler of the socket's own signal.
void Winsock::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket* s = m_socket;
    m_socket = nullptr;
    s->disconnect(this);
    s->abort();
    s->deleteLater();
}

void Winsock::onReadyRead()
{
    if (!m_socket)
        return;
    const QByteArray chunk = m_socket->readAll();
    if (chunk.isEmpty())
        return;
    m_received += chunk;
    // The event carries the size of this chunk, not the total: with 100 bytes untaken and 50
    // arriving it says 50, while BytesReceived gives 150.
    emit DataArrival(int32_t(chunk.size()));
}

void Winsock::onDisconnected()
{
    if (!m_socket)
        return;
    // Bytes that came with the close are delivered before it.
    onReadyRead();
    if (!m_socket)
        return; // a handler closed the control
    if (m_state == sckError)
        return;
    m_state = sckClosing;
    emit CloseEvent();
}

void Winsock::onError()
{
    if (!m_socket)
        return;
    const auto e = m_socket->error();
    if (e == QAbstractSocket::RemoteHostClosedError)
        return; // reported as the close
    const int16_t number = errorNumber(e);
    const QString text = m_socket->errorString();
    m_state = sckError;
    if (m_connecting)
        raiseErrorLater(number, text);
    else
        raiseError(number, text);
}

void Winsock::raiseErrorLater(int16_t number, const QString& description)
{
    // The number is captured now and compared when the queued call runs: an error queued at
    // generation 3 is dropped if Close has made it 4 by then.
    const uint32_t generation = m_generation;
    QMetaObject::invokeMethod(this, [this, generation, number, description] {
        if (generation == m_generation)
            raiseError(number, description);
    }, Qt::QueuedConnection);
}

void Winsock::raiseError(int16_t number, const QString& description)
{
    m_state = sckError;
    bool cancelDisplay = false;
    // The flag lives in this stack frame, so a handler has to set it during the emit; a queued
    // connection would come too late.
    emit Error(number, description, 0, QStringLiteral("Winsock"), QString(), 0, &cancelDisplay);
    if (!cancelDisplay)
        qCWarning(lcWinsock).noquote() << "connection to" << RemoteHost << "port" << RemotePort << "failed:" << description;
}

} // namespace nb
