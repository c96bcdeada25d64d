// quelmir-localserver: the maker's web API, the publisher's leaderboard service and its challenge-data host on
// 127.0.0.1, for trying the game's online roads by hand (localserver/LocalServices.h says what it answers; the
// README says how the game is pointed at it). It runs until it is interrupted (Ctrl+C) and keeps nothing on disk.
// Exit status: 0 after an interruption, 1 when the port cannot be had or a file cannot be read, 2 on bad
// arguments.

#include "LoopbackHttpServer.h"
#include "base/JSONTree.h"
#include "content/CityDatabase.h"
#include "engine/BoundedFile.h"
#include "localserver/LocalServices.h"
#include "online/DailyChallenge.h"
#include "text/LocaleDatabase.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace {

std::atomic<bool> interrupted{false};

void OnSignal(int) {
    interrupted = true;
}

constexpr const char* Usage = "usage: quelmir-localserver [--port N] [--challenge FILE] [--messages FILE]\n"
                              "  --port N          the port on 127.0.0.1 (default 8080)\n"
                              "  --challenge FILE  serve this daily challenge document in place of today's\n"
                              "                    generated one\n"
                              "  --messages FILE   serve this news messages document in place of none\n";

std::optional<std::string> ReadText(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (BoundedFile::Read(path, 1024 * 1024, bytes) != FileReadStatus::Read) {
        std::cerr << "quelmir-localserver: cannot read " << path << " (a regular file of at most 1 MiB)\n";
        return std::nullopt;
    }
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

int main(int argc, char** argv) {
    int port = 8080;
    std::optional<std::string> challengePath;
    std::optional<std::string> messagesPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::cout << Usage;
            return 0;
        }
        if ((arg != "--port" && arg != "--challenge" && arg != "--messages") || i + 1 >= argc) {
            std::cerr << "quelmir-localserver: unknown option or missing value: " << arg << "\n" << Usage;
            return 2;
        }
        const std::string value = argv[++i];
        if (arg == "--port") {
            auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (error != std::errc() || end != value.data() + value.size() || port < 1 || port > 65535) {
                std::cerr << "quelmir-localserver: --port takes a port from 1 to 65535, not '" << value << "'\n";
                return 2;
            }
        } else {
            (arg == "--challenge" ? challengePath : messagesPath) = value;
        }
    }

    LocalServices::Options options;
    std::mutex printing;
    options.log = [&printing](const std::string& line) {
        std::lock_guard<std::mutex> lock(printing);
        std::cout << line << std::endl;
    };
    if (messagesPath) {
        options.messagesDocument = ReadText(*messagesPath);
        if (!options.messagesDocument) {
            return 1;
        }
    }
    if (challengePath) {
        std::optional<std::string> document = ReadText(*challengePath);
        if (!document) {
            return 1;
        }
        options.makeChallenge = [document](std::int64_t) { return *document; };
    } else {
        // Today's document as the game makes it on the device, with the cities' names in every locale. The
        // databases are read here, before the server's thread starts, and only read after.
        LocaleDatabase::Instance().Load();
        CityDatabase::Instance().Load(true);
        options.makeChallenge = [](std::int64_t now) {
            return DailyChallenge::GenerateLocalChallenge(now).Raw().dump();
        };
    }

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    LocalServices services(options);
    try {
        LoopbackHttpServer server(
            [&services](const std::string& request) {
                LocalServices::Reply reply = services.Handle(request);
                LoopbackHttpServer::Reply answer;
                answer.status = reply.status;
                answer.body = std::move(reply.body);
                return answer;
            },
            port);
        const std::string base = server.BaseAddress();
        std::cout << "quelmir-localserver: serving on " << base << " (Ctrl+C ends it). Start the game with\n"
                  << "  QUELMIR_API_HOST=" << base << " QUELMIR_LEADERBOARD_HOST=" << base << " scripts/run-game.sh"
                  << std::endl;
        while (!interrupted) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (const std::exception& e) {
        std::cerr << "quelmir-localserver: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
