/*
 * Answers HTTP requests on the loopback interface from a table of routes that a test fills in. One
 * thread accepts connections and starts a thread for each, which reads the request head, records
 * the request, looks up its path and sends the answer. The route table, the request record and the
 * list of connection threads share one mutex. Waits for incoming data last at most 50 ms at a
 * time, so the threads notice the stopping flag that the destructor sets before it joins them.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace plexa::test
{
namespace
{
// False on a time-out and on a poll error alike. A closed connection counts as readable; the recv
// that follows then returns 0.
bool waitReadable (int socket, int timeoutMs)
{
    pollfd fd { socket, POLLIN, 0 };
    return ::poll (&fd, 1, timeoutMs) > 0;
}

bool sendAll (int socket, const void* data, size_t size)
{
    auto* p = static_cast<const char*> (data);
    while (size > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise
        // SIGPIPE would end the test process. send may take only part of the data, hence the loop.
        const auto sent = ::send (socket, p, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        p += sent;
        size -= (size_t) sent;
    }
    return true;
}
} // namespace

LocalHttpServer::LocalHttpServer()
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, and getsockname below reads back which one it was.
    address.sin_port = 0;
    socklen_t length = sizeof (address);
    if (listener < 0 || ::bind (listener, (sockaddr*) &address, sizeof (address)) != 0 || ::listen (listener, 16) != 0
        || ::getsockname (listener, (sockaddr*) &address, &length) != 0)
        return;
    boundPort = ntohs (address.sin_port);
    acceptor = std::thread ([this] { acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer()
{
    stopping = true;
    // The acceptor goes first because it adds to connections. After that the list can be walked
    // without the mutex, which connection threads may still need in order to finish.
    if (acceptor.joinable())
        acceptor.join();
    for (auto& connection : connections)
        connection.join();
    if (listener >= 0)
        ::close (listener);
}

void LocalHttpServer::setRoute (const juce::String& path, Route route)
{
    const std::lock_guard<std::mutex> lock (mutex);
    routes[path] = std::move (route);
}

void LocalHttpServer::setText (const juce::String& path, const juce::String& utf8Body, int status)
{
    Route route;
    route.status = status;
    route.body.append (utf8Body.toRawUTF8(), utf8Body.getNumBytesAsUTF8());
    setRoute (path, std::move (route));
}

juce::String LocalHttpServer::url (const juce::String& path) const
{
    return "http://127.0.0.1:" + juce::String (boundPort) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const
{
    const std::lock_guard<std::mutex> lock (mutex);
    return seen;
}

void LocalHttpServer::acceptLoop()
{
    while (! stopping)
    {
        if (! waitReadable (listener, 50))
            continue;
        const int socket = ::accept (listener, nullptr, nullptr);
        if (socket < 0)
            continue;
        const std::lock_guard<std::mutex> lock (mutex);
        connections.emplace_back ([this, socket] { serve (socket); });
    }
}

void LocalHttpServer::serve (int socket)
{
    std::string head;
    char buffer[4096];
    while (head.find ("\r\n\r\n") == std::string::npos && ! stopping)
    {
        if (! waitReadable (socket, 50))
            continue;
        const auto got = ::recv (socket, buffer, sizeof (buffer), 0);
        if (got <= 0)
            break;
        head.append (buffer, (size_t) got);
    }

    auto lines = juce::StringArray::fromLines (juce::String (head.c_str()));
    Request request;
    // GET /a?b=1 HTTP/1.1 gives the target /a?b=1; the lookup below cuts it to /a, so the query
    // has no say in the choice of route.
    request.target = lines[0].fromFirstOccurrenceOf (" ", false, false).upToLastOccurrenceOf (" ", false, false);
    for (int i = 1; i < lines.size(); ++i)
        if (lines[i].containsChar (':'))
            request.headers.set (lines[i].upToFirstOccurrenceOf (":", false, false).trim(),
                                 lines[i].fromFirstOccurrenceOf (":", false, false).trim());

    Route route;
    bool found = false;
    {
        const std::lock_guard<std::mutex> lock (mutex);
        seen.push_back (request);
        const auto path = request.target.upToFirstOccurrenceOf ("?", false, false);
        if (auto it = routes.find (path); it != routes.end())
        {
            // A copy, so that a slow answer does not hold the mutex and a later setRoute does not
            // change it midway.
            route = it->second;
            found = true;
        }
    }
    if (! found)
        route.status = 404;

    if (route.neverAnswer)
    {
        // Silent until the client gives up or the server ends.
        while (! stopping)
            if (waitReadable (socket, 50) && ::recv (socket, buffer, sizeof (buffer), 0) <= 0)
                break;
        ::close (socket);
        return;
    }

    juce::String header = "HTTP/1.1 " + juce::String (route.status) + (route.status < 400 ? " OK" : " Error") + "\r\n";
    if (route.redirectTo.isNotEmpty())
        header << "Location: " << route.redirectTo << "\r\n";
    // An announced length above the body's size makes the client see the connection close too
    // early.
    if (route.sendLength)
        header << "Content-Length: "
               << juce::String (route.announcedLength >= 0 ? route.announcedLength : (juce::int64) route.body.getSize())
               << "\r\n";
    header << "Connection: close\r\n\r\n";

    bool open = sendAll (socket, header.toRawUTF8(), header.getNumBytesAsUTF8());
    const auto* data = static_cast<const char*> (route.body.getData());
    size_t left = route.body.getSize();
    if (route.bytesPerSecond <= 0)
        open = open && sendAll (socket, data, left);
    else
    {
        // A tenth of the rate every 100 ms.
        const size_t step = (size_t) juce::jmax (1, route.bytesPerSecond / 10);
        // At 1000 bytes per second a 250-byte body goes out as 100, 100 and 50 bytes.
        while (open && left > 0 && ! stopping)
        {
            const auto n = std::min (step, left);
            open = sendAll (socket, data, n);
            data += n;
            left -= n;
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
        }
    }
    ::shutdown (socket, SHUT_WR);
    ::close (socket);
}

juce::File writeScript (const juce::File& file, const juce::String& body)
{
    file.getParentDirectory().createDirectory();
    // UTF-8 without a byte order mark, and plain line feeds: a mark before #! or a carriage return
    // after /bin/sh would keep the script from starting.
    file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
    file.setExecutePermission (true);
    return file;
}
} // namespace plexa::test
