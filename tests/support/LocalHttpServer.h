#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plexa::test
{
// A small HTTP/1.1 server on 127.0.0.1 for the updater's tests: each path answers
// with a fixed body, with or without a length, slowly, short, as a redirect, or never.
class LocalHttpServer
{
public:
    struct Route
    {
        int status = 200;
        juce::MemoryBlock body;
        bool sendLength = true;
        juce::int64 announcedLength = -1; // a length other than the body's (a short body)
        int bytesPerSecond = 0;           // 0: all at once
        bool neverAnswer = false;         // accepts, reads the request and stays silent
        juce::String redirectTo;          // answers 302 with this location
    };

    struct Request
    {
        juce::String target; // path and query as sent
        juce::StringPairArray headers;
    };

    LocalHttpServer();
    ~LocalHttpServer();

    void setRoute (const juce::String& path, Route route);
    void setText (const juce::String& path, const juce::String& utf8Body, int status = 200);

    int port() const noexcept { return boundPort; }
    juce::String url (const juce::String& path) const;
    std::vector<Request> requests() const;

private:
    void acceptLoop();
    void serve (int socket);

    int listener = -1;
    int boundPort = 0;
    std::atomic<bool> stopping { false };
    mutable std::mutex mutex;
    std::map<juce::String, Route> routes;
    std::vector<Request> seen;
    std::vector<std::thread> connections;
    std::thread acceptor;
};

// Writes an executable shell script (for stand-in programs).
juce::File writeScript (const juce::File& file, const juce::String& body);
} // namespace plexa::test
