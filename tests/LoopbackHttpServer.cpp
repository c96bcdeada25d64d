/*
 * Serves HTTP from one background thread. A constructor opens the listening socket and starts the
 * thread, whose loop takes a connection, reads head and body, records the request unless in
 * handler mode, answers by mode and closes the socket. The caller's thread and the loop share the
 * recorded lists under the mutex and the atomic `stopping` flag. Socket waits last at most 20 ms,
 * so the destructor's raised flag is soon noticed.
 */
#include "LoopbackHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed peer
// into an error instead of a SIGPIPE that would end the process; on an error the rest is dropped.
void SendAll(int socket, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<std::size_t>(n);
    }
}

// A status outside the list still gives a well-formed first line: 503 becomes "HTTP/1.1 503
// Status".
const char* Reason(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 300:
        return "Multiple Choices";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Mode serverMode, int replyStatus, std::string replyBody)
    : mode(serverMode), status(replyStatus), body(std::move(replyBody)) {
    Listen(0);
}

LoopbackHttpServer::LoopbackHttpServer(RequestHandler requestHandler, int wantedPort)
    : mode(Mode::Handler), status(200), handler(std::move(requestHandler)) {
    Listen(wantedPort);
}

void LoopbackHttpServer::Listen(int wantedPort) {
    listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) {
        throw std::runtime_error("LoopbackHttpServer: no socket");
    }
    const int reuse = 1;
    // Lets a chosen port be bound again while connections of an earlier server on it linger in
    // TIME_WAIT.
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(wantedPort));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0) {
        // The destructor does not run when a constructor throws, so the socket is closed here.
        close(listener);
        throw std::runtime_error("LoopbackHttpServer: cannot listen on 127.0.0.1:" + std::to_string(wantedPort));
    }
    socklen_t length = sizeof address;
    // For a wanted port of 0 the number exists only after bind, so it is read back from the
    // socket.
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    // Started last, since the loop uses the listener, the mode and the reply at once.
    thread = std::thread([this] { Serve(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
    stopping = true;
    // Joined before the close: the loop must not poll a descriptor that is closed or already
    // reused.
    thread.join();
    close(listener);
}

std::string LoopbackHttpServer::BaseAddress() const {
    return "http://127.0.0.1:" + std::to_string(port);
}

std::vector<std::string> LoopbackHttpServer::RequestLines() const {
    std::lock_guard<std::mutex> lock(mutex);
    return requestLines;
}

std::vector<std::string> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(mutex);
    return requests;
}

// With the header's boundary XY, parts are split at "--XY". A part with the header name="a", a
// blank line and 1 gives a -> "1". The header must be spelled exactly as below, before the blank
// line; a name that comes twice keeps its last value.
std::map<std::string, std::string> LoopbackHttpServer::FormFields(const std::string& request) {
    std::map<std::string, std::string> fields;
    const std::size_t headEnd = request.find("\r\n\r\n");
    const std::string type = "Content-Type: multipart/form-data; boundary=";
    const std::size_t typeAt = request.find(type);
    if (headEnd == std::string::npos || typeAt == std::string::npos || typeAt > headEnd) {
        return fields;
    }
    const std::size_t boundaryAt = typeAt + type.size();
    const std::string boundary = "--" + request.substr(boundaryAt, request.find("\r\n", boundaryAt) - boundaryAt);
    const std::string content = request.substr(headEnd + 4);
    // Each part: the boundary, its headers, a blank line, its value up to the line break before the next one.
    for (std::size_t at = content.find(boundary); at != std::string::npos;) {
        // The 2 skips the line break after the boundary.
        const std::size_t partStart = at + boundary.size() + 2;
        const std::size_t next = content.find("\r\n" + boundary, partStart);
        // "--" right after the boundary marks the form's end; a part with no boundary after it is
        // dropped.
        if (next == std::string::npos || content.compare(at + boundary.size(), 2, "--") == 0) {
            break;
        }
        const std::string part = content.substr(partStart, next - partStart);
        const std::size_t valueAt = part.find("\r\n\r\n");
        const std::string nameKey = "name=\"";
        const std::size_t nameAt = part.find(nameKey);
        if (valueAt != std::string::npos && nameAt != std::string::npos && nameAt < valueAt) {
            const std::size_t nameStart = nameAt + nameKey.size();
            fields[part.substr(nameStart, part.find('"', nameStart) - nameStart)] = part.substr(valueAt + 4);
        }
        // `next` is at the line break, so 2 further on is the boundary that opens the next part.
        at = next + 2;
    }
    return fields;
}

void LoopbackHttpServer::Serve() {
    while (!stopping) {
        pollfd waiting{listener, POLLIN, 0};
        if (poll(&waiting, 1, 20) <= 0) {
            continue;
        }
        const int client = accept(listener, nullptr, nullptr);
        if (client < 0) {
            continue;
        }
        std::string request;
        char buffer[1024];
        // Reads on while `wanted` holds and the peer sends; in the handler mode (a long-running server) for at
        // most a second, so that a client that never finishes its request (a TLS hello, an idle connection)
        // cannot hold the others off.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        auto readWhile = [&](auto wanted) {
            while (!stopping && wanted()) {
                // The deadline is set once per connection, so head and body share the one second.
                if (mode == Mode::Handler && std::chrono::steady_clock::now() > deadline) {
                    return;
                }
                pollfd readable{client, POLLIN, 0};
                if (poll(&readable, 1, 20) <= 0) {
                    continue;
                }
                const ssize_t n = recv(client, buffer, sizeof buffer, 0);
                // 0 means the peer has finished sending, below 0 an error; what has arrived is
                // still answered.
                if (n <= 0) {
                    return;
                }
                request.append(buffer, static_cast<std::size_t>(n));
            }
        };
        // The request's head: up to its blank line.
        readWhile([&] { return request.find("\r\n\r\n") == std::string::npos && request.size() < 16384; });
        // A body of the length the head gives (at most 64 KiB).
        const std::size_t headEnd = request.find("\r\n\r\n");
        std::size_t bodyLength = 0;
        const std::string lengthKey = "\r\nContent-Length: ";
        const std::size_t lengthAt = request.find(lengthKey);
        if (headEnd != std::string::npos && lengthAt != std::string::npos && lengthAt < headEnd) {
            // strtoul stops at the line's end and gives 0 when there are no digits.
            bodyLength =
                std::min<std::size_t>(std::strtoul(request.c_str() + lengthAt + lengthKey.size(), nullptr, 10), 65536);
        }
        // Counts the whole request, as part of the body may have come with the head: a head of 100
        // bytes and a length of 20 read on to 124.
        readWhile([&] { return headEnd != std::string::npos && request.size() < headEnd + 4 + bodyLength; });
        if (mode != Mode::Handler) { // a long-running server keeps nothing
            // Recorded before the answer goes out, so a client that has its reply finds its
            // request listed.
            std::lock_guard<std::mutex> lock(mutex);
            requestLines.push_back(request.substr(0, request.find("\r\n")));
            requests.push_back(request);
        }
        auto answer = [client](int replyStatus, const std::string& type, const std::string& replyBody) {
            SendAll(client, "HTTP/1.1 " + std::to_string(replyStatus) + " " + Reason(replyStatus) +
                                "\r\nContent-Type: " + type + "\r\nContent-Length: " +
                                std::to_string(replyBody.size()) + "\r\nConnection: close\r\n\r\n" + replyBody);
        };
        switch (mode) {
        case Mode::Reply:
            answer(status, "application/json", body);
            break;
        case Mode::Handler: {
            // Runs without the lock; the next connection waits until it returns.
            const Reply reply = handler(request);
            answer(reply.status, reply.contentType, reply.body);
            break;
        }
        case Mode::Garbage:
            SendAll(client, "\x01\x02 this is not HTTP \xff\xfe\r\n\r\n{\"messages\":");
            break;
        case Mode::Hang:
            while (!stopping) {
                pollfd idle{client, POLLIN, 0};
                // Input is read and discarded so that the client's hanging up shows as 0, which
                // frees the loop for the next connection.
                if (poll(&idle, 1, 20) > 0 && recv(client, buffer, sizeof buffer, 0) <= 0) {
                    break;
                }
            }
            break;
        }
        close(client);
    }
}
