// The real POP3 client against a peer on loopback that answers with the
// input. The input is the server's side of the dialogue in replies cut apart
// by "\n~\n": the first reply is the greeting, and each command the client
// sends is answered with the next one. A client left waiting in the middle of
// a reply gets the next reply after a short pause, and once the replies are
// used up the peer hangs up, so no input waits for the client's time-out.
#include "fuzz/FuzzSupport.h"
#include "platform/pop3/Pop3Client.h"

#include <QSslSocket>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

int g_listener = -1;
uint16_t g_port = 0;

void sendAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += n;
    }
}

void serve(const std::vector<QByteArray>& replies)
{
    pollfd waiting{g_listener, POLLIN, 0};
    if (::poll(&waiting, 1, 500) <= 0)
        return;
    const int fd = ::accept(g_listener, nullptr, nullptr);
    if (fd < 0)
        return;
    size_t next = 0;
    sendAll(fd, replies[next++]);
    char buffer[4096];
    bool open = true;
    while (open) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, 2);
        if (ready == 0) {
            if (next == replies.size())
                break;
            sendAll(fd, replies[next++]);
            continue;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n && open; ++i) {
            if (buffer[i] != '\n')
                continue;
            if (next == replies.size())
                open = false;
            else
                sendAll(fd, replies[next++]);
        }
    }
    ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    nbfuzz::coreApplication();
    // Loading the TLS back end takes long enough to count against the first input.
    (void)QSslSocket::supportsSsl();
    g_listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (g_listener < 0 || ::bind(g_listener, reinterpret_cast<sockaddr*>(&a), len) != 0 ||
        ::listen(g_listener, 4) != 0 || ::getsockname(g_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        std::abort();
    g_port = ntohs(a.sin_port);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in = nbfuzz::bytes(data, size);
    std::vector<QByteArray> replies;
    qsizetype start = 0;
    for (;;) {
        const qsizetype cut = in.indexOf("\n~\n", start);
        if (cut < 0) {
            replies.push_back(in.mid(start));
            break;
        }
        replies.push_back(in.mid(start, cut + 1 - start));
        start = cut + 3;
    }
    std::thread peer(serve, std::cref(replies));

    nb::Pop3Client client;
    client.setHostName(QStringLiteral("127.0.0.1"));
    client.setPort(g_port);
    client.setUserName(QStringLiteral("ann"));
    client.setPassword(QStringLiteral("secret"));
    client.setTimeout(1);
    client.logIn();
    if (client.resultCode() == 0) {
        const int count = client.messageCount();
        for (int n = 1; n <= count && n <= 3; ++n) {
            client.retrieveMessage(int16_t(n));
            if (client.resultCode() != 0)
                continue;
            client.parseMessage();
            (void)client.messageId();
            (void)client.sender();
            (void)client.subject();
            (void)client.date();
            (void)client.body();
            (void)client.size();
        }
        client.quit();
    }
    (void)client.lastError();
    peer.join();
    return 0;
}
