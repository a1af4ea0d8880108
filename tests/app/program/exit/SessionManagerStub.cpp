// The smallest X session manager (XSMP over ICE) that can end a session: it
// takes clients, and on "quit" on its input asks each to save for a
// shutdown and then to die, as a desktop's log-out does. It listens on a
// local socket only; its lines on the output: "SESSION_MANAGER=<id>",
// "registered", "saved", "closed".
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Clients that have registered: registerClient adds to this list, closeConnection takes out of it,
// and main walks it on "quit". It is apart from g_connections because an ICE connection exists
// from its acceptance on, before any session client has registered over it.
std::vector<SmsConn> g_clients;
std::vector<IceConn> g_connections;

// Flushes after each line because stdout is fully buffered when it is a pipe; without that a
// waiting reader would see nothing until the buffer filled or the process ended.
void say(const char* line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

// Each client gets a newly generated id, even one that hands in an id from an earlier session;
// that one is freed unread. Returning 1 tells the library that the registration was accepted.
Status registerClient(SmsConn conn, SmPointer, char* previousId)
{
    std::free(previousId);
    char* id = SmsGenerateClientID(conn);
    // The fallback is made with strdup so that the one free() below fits both sources of the id.
    if (!id)
        id = strdup("1nimbrelletest");
    SmsRegisterClientReply(conn, id);
    std::free(id);
    g_clients.push_back(conn);
    say("registered");
    return 1;
}

void interactRequest(SmsConn conn, SmPointer, int) { SmsInteract(conn); }
void interactDone(SmsConn, SmPointer, Bool) {}
// A client's own wish for a save is dropped, so a save starts only from "quit" in main.
void saveYourselfRequest(SmsConn, SmPointer, int, Bool, int, Bool, Bool) {}
void saveYourselfPhase2Request(SmsConn conn, SmPointer) { SmsSaveYourselfPhase2(conn); }

// Answers the save that main asked for. Each client is told to die as soon as its own save is
// done, without waiting for the others, and whether it reported success makes no difference.
void saveYourselfDone(SmsConn conn, SmPointer, Bool)
{
    say("saved");
    SmsDie(conn);
}

// Runs when a client ends its session in the protocol's way. The reasons belong to the receiver
// and are freed here. After SmsCleanUp the handle is only compared with the list entries, not
// used. The ICE connection below it stays in g_connections; main's loop deals with that.
void closeConnection(SmsConn conn, SmPointer, int count, char** reasons)
{
    SmFreeReasons(count, reasons);
    SmsCleanUp(conn);
    for (auto it = g_clients.begin(); it != g_clients.end(); ++it)
        if (*it == conn) {
            g_clients.erase(it);
            break;
        }
    say("closed");
}

// The library hands over both the properties and the array that holds them, so each is freed in
// turn. Nothing is remembered, which is why getProperties answers with an empty set.
void setProperties(SmsConn, SmPointer, int count, SmProp** props)
{
    for (int i = 0; i < count; ++i)
        SmFreeProperty(props[i]);
    std::free(props);
}

void deleteProperties(SmsConn, SmPointer, int count, char** names)
{
    for (int i = 0; i < count; ++i)
        std::free(names[i]);
    std::free(names);
}

void getProperties(SmsConn conn, SmPointer) { SmsReturnProperties(conn, 0, nullptr); }

// Called for each new session client before it registers. The mask and the callback table go
// together: each bit set here has its handler filled in below, so a new handler needs a change in
// both places.
Status newClient(SmsConn, SmPointer, unsigned long* mask, SmsCallbacks* cb, char**)
{
    *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
            SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask | SmsSaveYourselfDoneProcMask |
            SmsCloseConnectionProcMask | SmsSetPropertiesProcMask | SmsDeletePropertiesProcMask |
            SmsGetPropertiesProcMask;
    // Also leaves each client_data null; the handlers do without it and reach their state through
    // the globals.
    std::memset(cb, 0, sizeof *cb);
    cb->register_client.callback = registerClient;
    cb->interact_request.callback = interactRequest;
    cb->interact_done.callback = interactDone;
    cb->save_yourself_request.callback = saveYourselfRequest;
    cb->save_yourself_phase2_request.callback = saveYourselfPhase2Request;
    cb->save_yourself_done.callback = saveYourselfDone;
    cb->close_connection.callback = closeConnection;
    cb->set_properties.callback = setProperties;
    cb->delete_properties.callback = deleteProperties;
    cb->get_properties.callback = getProperties;
    return 1;
}

// Only the test's own user reaches the socket; no cookie is needed.
Bool anyHost(char*)
{
    return True;
}

// A client that has gone is no reason to end.
void ignoreIoError(IceConn) {}

} // namespace

int main()
{
    // Has to come before any connection exists: the library's default handler ends the process on
    // an I/O error. With one that returns, IceProcessMessages reports the error and the loop below
    // can drop that connection.
    IceSetIOErrorHandler(ignoreIoError);
    char error[256] = {};
    if (!SmsInitialize("nimbrelle-test", "1.0", newClient, nullptr, anyHost, sizeof error, error)) {
        std::fprintf(stderr, "SmsInitialize: %s\n", error);
        return 1;
    }
    int count = 0;
    IceListenObj* listens = nullptr;
    if (!IceListenForConnections(&count, &listens, sizeof error, error)) {
        std::fprintf(stderr, "IceListenForConnections: %s\n", error);
        return 1;
    }
    // The local socket only: the network listeners are closed at once.
    std::vector<IceListenObj> local;
    for (int i = 0; i < count; ++i) {
        char* id = IceGetListenConnectionString(listens[i]);
        // Connection strings begin with their transport, so "local/..." and "unix/..." are kept
        // and "tcp/..." is not. A listener without a string counts as not local.
        const bool isLocal = id && (std::strncmp(id, "local/", 6) == 0 || std::strncmp(id, "unix/", 5) == 0);
        std::free(id);
        if (isLocal) {
            IceSetHostBasedAuthProc(listens[i], anyHost);
            local.push_back(listens[i]);
        } else {
            ::close(IceGetListenConnectionNumber(listens[i]));
        }
    }
    if (local.empty())
        return 1;
    char* ids = IceComposeNetworkIdList(int(local.size()), local.data());
    std::printf("SESSION_MANAGER=%s\n", ids);
    std::fflush(stdout);
    std::free(ids);

    for (;;) {
        // Built anew in each round, since connections come and go: standard input first, then the
        // listeners, then the connections.
        std::vector<pollfd> fds;
        fds.push_back({STDIN_FILENO, POLLIN, 0});
        for (IceListenObj l : local)
            fds.push_back({IceGetListenConnectionNumber(l), POLLIN, 0});
        for (IceConn c : g_connections)
            fds.push_back({IceConnectionNumber(c), POLLIN, 0});
        if (::poll(fds.data(), fds.size(), -1) < 0)
            continue;
        size_t k = 0;
        if (fds[k++].revents) {
            char line[64] = {};
            // End of input ends the stub with success, so closing the pipe is enough to stop it.
            if (!std::fgets(line, sizeof line, stdin))
                return 0;
            // Only the first four characters count, so the newline that fgets keeps does no harm.
            // The clients are asked for a save of both kinds for a shutdown, without user
            // interaction and not in a hurry. Their answers arrive later through
            // IceProcessMessages, and the loop goes on after "quit".
            if (std::strncmp(line, "quit", 4) == 0)
                for (SmsConn c : g_clients)
                    SmsSaveYourself(c, SmSaveBoth, True, SmInteractStyleNone, False);
        }
        for (IceListenObj l : local) {
            if (fds[k++].revents) {
                IceAcceptStatus status;
                if (IceConn c = IceAcceptConnection(l, &status))
                    g_connections.push_back(c);
            }
        }
        // Collected first and closed afterwards, because erasing from g_connections inside the
        // loop over it would invalidate the iterators.
        std::vector<IceConn> gone;
        for (IceConn c : g_connections) {
            if (!fds[k++].revents)
                continue;
            if (IceProcessMessages(c, nullptr, nullptr) == IceProcessMessagesIOError)
                gone.push_back(c);
        }
        for (IceConn c : gone) {
            // The other end no longer answers, so the close must not wait for it to agree to a
            // shutdown.
            IceSetShutdownNegotiation(c, False);
            IceCloseConnection(c);
            for (auto it = g_connections.begin(); it != g_connections.end(); ++it)
                if (*it == c) {
                    g_connections.erase(it);
                    break;
                }
        }
    }
}
