#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>

class QTcpSocket;

namespace nb {

// A TCP client with the members and events of the classic Winsock control.
// Connect returns at once; the outcome arrives as DataArrival, CloseEvent or
// Error, always from the event loop, never from inside a call. Received bytes
// are kept, unchanged and in order, until GetData takes them.
class Winsock : public QObject
{
    Q_OBJECT
public:
    // State values.
    static constexpr int16_t sckClosed = 0;
    static constexpr int16_t sckOpen = 1;
    static constexpr int16_t sckListening = 2;
    static constexpr int16_t sckConnectionPending = 3;
    static constexpr int16_t sckResolvingHost = 4;
    static constexpr int16_t sckHostResolved = 5;
    static constexpr int16_t sckConnecting = 6;
    static constexpr int16_t sckConnected = 7;
    static constexpr int16_t sckClosing = 8;
    static constexpr int16_t sckError = 9;

    // Error numbers of the Error event.
    static constexpr int16_t sckAlreadyConnected = 10056; // Connect while not closed
    static constexpr int16_t sckConnectionRefused = 10061;
    static constexpr int16_t sckHostNotFound = 11001;
    static constexpr int16_t sckTimedout = 10060;
    static constexpr int16_t sckConnectionReset = 10054;
    static constexpr int16_t sckNetworkUnreachable = 10051;
    static constexpr int16_t sckSocketError = 10050; // anything else the network reports

    explicit Winsock(QObject* parent = nullptr);
    ~Winsock() override;

    QString RemoteHost;
    int32_t RemotePort = 0;

    int16_t State() const;
    // Starts connecting to RemoteHost:RemotePort. Raises Error (from the event
    // loop) with sckAlreadyConnected when the control is not closed.
    void Connect();
    // Moves the bytes received so far into `data` (replacing it).
    void GetData(QByteArray& data);
    int32_t BytesReceived() const { return int32_t(m_received.size()); }
    // Drops the connection and any bytes not yet taken; no event follows.
    void Close();

signals:
    void DataArrival(int32_t bytesTotal);
    // The peer closed the connection.
    void CloseEvent();
    // Setting *CancelDisplay to true keeps the control's own report (a
    // warning in the program's log) from being made.
    void Error(int16_t Number, const QString& Description, int32_t Scode, const QString& Source,
               const QString& HelpFile, int32_t HelpContext, bool* CancelDisplay);

private:
    void onReadyRead();
    void onDisconnected();
    void onError();
    void raiseError(int16_t number, const QString& description);
    void raiseErrorLater(int16_t number, const QString& description);
    void dropSocket();

    QTcpSocket* m_socket = nullptr;
    QByteArray m_received;
    int16_t m_state = sckClosed;
    bool m_connecting = false; // inside Connect: errors wait for the event loop
    uint32_t m_generation = 0; // a deferred error of a dropped connection is ignored
};

} // namespace nb
