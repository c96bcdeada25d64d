/*
 * Passes locale, haptic and sharing calls to plug-in objects that may be absent, and runs
 * daily-challenge leaderboard traffic through a queue. UploadScore and DownloadScores only record
 * work; Update finishes the current request, starts the next, polls HTTP and then reads replies.
 * One request is current at a time, though an upload gives up that place after a fixed time and
 * can leave its reply to be collected later. Boards are kept as a plain pointer beside a watch,
 * and the pointer is followed only while the watch holds.
 */
#include "platform/AndroidPlatform.h"

#include "base/Debug.h"
#include "engine/Engine.h"
#include "engine/PngImage.h"
#include "platform/DeviceIdentifier.h"
#include "platform/PlatformLeaderboard.h"
#include "platform/PublisherIdentity.h"
#include "platform/PublisherLeaderboardWire.h"
#include "text/Locale.h"
#include "text/LocaleDatabase.h"
#include "text/StringKey.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

constexpr double UploadFinishSeconds = 1.2;
constexpr std::size_t MaxLoggedReplyBytes = 512;
constexpr const char* DefaultChannel = "sundrel";

const char* TypeName(AndroidPlatform::PlatformRequest::Type type) {
    switch (type) {
    case AndroidPlatform::PlatformRequest::Type::UploadScore:
        return "UploadScore";
    case AndroidPlatform::PlatformRequest::Type::DownloadLocalScore:
        return "DownloadLocalScore";
    case AndroidPlatform::PlatformRequest::Type::DownloadScores:
        return "DownloadScores";
    case AndroidPlatform::PlatformRequest::Type::SetAchievement:
        return "SetAchievement";
    }
    return "Unknown";
}

void EngineInfo(const std::string& line) {
    Engine::Get().Log().Info(line);
}

// Despite the name this logs at warning level; StartDownload also uses it for its plain address
// line.
void EngineError(const std::string& line) {
    Engine::Get().Log().Warning(line);
}

// An empty search text is refused because it would be found at every position and the loop would
// never end. The search resumes behind the inserted text, so a replacement that contains the
// searched text is not replaced again.
void ReplaceAll(std::string& text, const std::string& what, const std::string& with) {
    if (what.empty()) {
        return;
    }
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
}

// Sets the plug-in factory and the host; callbacks left unset make the class use its own defaults,
// such as the engine's clock in Now.
AndroidPlatform::Services DesktopServices() {
    AndroidPlatform::Services services;
    services.makePluginObjects = &MakeDesktopAndroidPluginObjects;
    services.leaderboardBaseAddress = AndroidPlatform::ConfiguredLeaderboardBaseAddress();
    return services;
}

} // namespace

AndroidPlatform::AndroidPlatform() : AndroidPlatform(DesktopServices()) {}

AndroidPlatform::AndroidPlatform(Services s) : services(std::move(s)) {
    // The plug-in objects live as long as the platform object.
    if (services.makePluginObjects) {
        plugin = services.makePluginObjects();
    }
}

AndroidPlatform::~AndroidPlatform() = default;

// Reads the host from the environment. Unset and empty both give an empty string, which the upload
// and download code treat as having no host. A value without a scheme gets plain http in front;
// one that contains "://" is kept as it is.
std::string AndroidPlatform::ConfiguredLeaderboardBaseAddress() {
    const char* configured = std::getenv("QUELMIR_LEADERBOARD_HOST");
    if (configured == nullptr || *configured == '\0') {
        return {};
    }
    std::string value = configured;
    return value.find("://") != std::string::npos ? value : "http://" + value;
}

bool AndroidPlatform::Start() {
    SetId("android");
    SetHistogramPlatformId("arcade");
    SetLeaderboardState(PlatformLeaderboardState::Available);
    return true;
}

LocalizedString AndroidPlatform::GIFMessage() const {
    return LocalizedString(LocaleDatabase::Instance().CurrentLocale(), "");
}

LocalizedString AndroidPlatform::ScreenshotMessage() const {
    return GIFMessage();
}

// Goes through the device's locales in their given order and returns the first one the database
// can match. With no plug-in, no match or a Java exception, the default id is returned.
std::string AndroidPlatform::LocaleId() {
    if (!plugin.locale) {
        return DefaultLocaleId;
    }
    try {
        const int count = plugin.locale->getLocaleCount();
        for (int i = 0; i < count; ++i) {
            const std::string tag = plugin.locale->getLocale(i);
            // Only the first locale sets the culture, and it does so before matching, so it
            // applies even if the game ends up in another language. "en_GB" becomes "en-GB".
            if (i == 0) {
                // Dates in English locales follow the device's own English culture.
                std::string culture = tag;
                std::replace(culture.begin(), culture.end(), '_', '-');
                Locale::SetDeviceCultureName(culture);
            }
            Veldra::Debug::Log("AndroidPlatform: Platform locale #{0} is {1}.", i, tag);
            if (auto match = LocaleDatabase::Instance().MatchLocale(tag)) {
                Veldra::Debug::Log("AndroidPlatform: Found a match, as {0}.", match->Id());
                return match->Id();
            }
        }
    } catch (const AndroidException& e) {
        Veldra::Debug::LogWarning("Caught Java exception.\n{0}", std::string(e.what()));
    }
    return DefaultLocaleId;
}

void AndroidPlatform::TriggerHapticEvent(HapticEventType type) {
    // An unset hapticsEnabled counts as enabled; only a callback that returns false turns feedback
    // off.
    if (!plugin.hapticEngine || (services.hapticsEnabled && !services.hapticsEnabled())) {
        return;
    }
    try {
        switch (type) {
        case HapticEventType::LinkStation:
            plugin.hapticEngine->performPositiveFeedback();
            break;
        case HapticEventType::AssetHover:
            plugin.hapticEngine->performLightFeedback();
            break;
        case HapticEventType::UnlinkStation:
        case HapticEventType::CloseLine:
            plugin.hapticEngine->performNegativeFeedback();
            break;
        // Other event types give no feedback.
        default:
            break;
        }
    } catch (const AndroidException& e) {
        Veldra::Debug::LogWarning("Caught Java exception.\n{0}", std::string(e.what()));
    }
}

// ---- Sharing ----

bool AndroidPlatform::ShareFile(std::span<const std::uint8_t> fileData, const std::string& filepath,
                                const std::string& mimetype) {
    // The result is false here and for the failures caught below. True means that the share tool
    // took the call without throwing, not that the user shared anything.
    if (!plugin.shareTool) {
        return false;
    }
    try {
        if (filepath.empty()) {
            // Thrown inside the try so that a missing path ends in the same log lines and result
            // as a failed write.
            throw std::runtime_error("no path to write the file to");
        }
        {
            std::ofstream out(filepath, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(fileData.data()), static_cast<std::streamsize>(fileData.size()));
            // Closing before the test flushes the buffered bytes, so a full disk shows up in the
            // stream's state and the file is complete before it is shared.
            out.close();
            if (!out) {
                // A half-written file is removed. An error in removing it is ignored, because the
                // failed write is what gets reported.
                std::error_code ignored;
                std::filesystem::remove(filepath, ignored);
                throw std::runtime_error("could not write " + filepath);
            }
        }
        const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
        const std::string title = locale ? locale->GetString(StringKey(StringId::SHARE)).Text() : std::string();
        plugin.shareTool->shareFile(filepath, mimetype, title);
        return true;
    } catch (const std::exception& e) {
        Veldra::Debug::Log("Failed to save screenshot.");
        Veldra::Debug::Log(std::string_view(e.what()));
        return false;
    }
}

// Like ShareFile, but the picture writes itself to the path given by the share tool. The city and
// the text argument are not used.
bool AndroidPlatform::SaveScreenshot(const PngImage& picture, const CityDefinition*, const std::string&) {
    if (!plugin.shareTool) {
        return false;
    }
    try {
        const std::string path = plugin.shareTool->getPhotoPath();
        // The empty path is tested first so that Write is not called with it; the message below
        // then tells the two failures apart.
        if (path.empty() || !picture.Write(path)) {
            throw std::runtime_error(path.empty() ? "no path to write the picture to" : "could not write " + path);
        }
        const std::shared_ptr<const Locale>& locale = LocaleDatabase::Instance().CurrentLocale();
        const std::string title = locale ? locale->GetString(StringKey(StringId::SHARE)).Text() : std::string();
        plugin.shareTool->shareFile(path, "image/png", title);
        return true;
    } catch (const std::exception& e) {
        Veldra::Debug::Log("Failed to save screenshot.");
        Veldra::Debug::Log(std::string_view(e.what()));
        return false;
    }
}

bool AndroidPlatform::SaveGIF(std::span<const std::uint8_t> gifData, const std::string&) {
    if (!plugin.shareTool) {
        return false;
    }
    // Only fetching the path needs its own try; ShareFile catches its own failures, including an
    // empty path.
    std::string path;
    try {
        path = plugin.shareTool->getMoviePath();
    } catch (const AndroidException& e) {
        Veldra::Debug::Log("Failed to save screenshot.");
        Veldra::Debug::Log(std::string_view(e.what()));
        return false;
    }
    return ShareFile(gifData, path, "image/gif");
}

// ---- The leaderboard queue ----

std::unique_ptr<AndroidPlatform::PlatformRequest> AndroidPlatform::UploadScoreRequest(PlatformLeaderboard& leaderboard,
                                                                                     int score) {
    auto request = std::make_unique<PlatformRequest>();
    request->type = PlatformRequest::Type::UploadScore;
    // The board can be destroyed while the request waits, so the watch is stored with the pointer
    // and tested before the pointer is used.
    request->leaderboard = &leaderboard;
    request->board = leaderboard.Watch();
    request->score = score;
    return request;
}

std::unique_ptr<AndroidPlatform::PlatformRequest>
AndroidPlatform::DownloadScoresRequest(PlatformLeaderboard& leaderboard, bool lowPriority) {
    auto request = std::make_unique<PlatformRequest>();
    request->type = PlatformRequest::Type::DownloadScores;
    request->leaderboard = &leaderboard;
    request->board = leaderboard.Watch();
    request->lowPriority = lowPriority;
    return request;
}

// True means queued, not sent or accepted by the service. Boards that are not daily are refused at
// once with false. The two unnamed arguments are ignored.
bool AndroidPlatform::UploadScore(PlatformLeaderboard& leaderboard, int score, int, bool) {
    if (!leaderboard.IsDailyChallenge()) {
        EngineError("[UploadScore] isn't challange");
        return false;
    }
    AddRequest(UploadScoreRequest(leaderboard, score));
    return true;
}

bool AndroidPlatform::DownloadScores(PlatformLeaderboard& leaderboard, bool) {
    if (!leaderboard.IsDailyChallenge()) {
        // The service keeps daily boards only: asking it for a city board would send no board id.
        EngineError("[DownloadScores] isn't challange");
        // The refusal still returns true and is answered by the next Update through OnLoad(false),
        // so the caller hears back outside this call, as with a real download.
        refusedDownloads.emplace_back(&leaderboard, leaderboard.Watch());
        return true;
    }
    // Downloads always go at normal priority.
    AddRequest(DownloadScoresRequest(leaderboard, false));
    return true;
}

// Keeps normal requests ahead of low-priority ones, with arrival order kept inside each group.
// Adding N3 to N1, N2, L1 gives N1, N2, N3, L1. A request that is already current is not
// displaced.
void AndroidPlatform::AddRequest(std::unique_ptr<PlatformRequest> request) {
    if (request->leaderboard != nullptr && request->board) {
        Veldra::Debug::LogWarning("AndroidPlatform: Adding request {0} for leaderboard {1}.", TypeName(request->type),
                                  request->leaderboard->Id());
    }
    if (request->lowPriority) {
        requests.push_back(std::move(request));
        return;
    }
    auto firstLow = std::find_if(requests.begin(), requests.end(),
                                 [](const std::unique_ptr<PlatformRequest>& r) { return r->lowPriority; });
    // With no low-priority request in the queue, firstLow is the end and this appends.
    requests.insert(firstLow, std::move(request));
}

// Counts uploads that left the queue before their reply came, plus the current request if it was
// sent. Requests still waiting in the queue are not included.
std::size_t AndroidPlatform::AwaitedReplyCount() const {
    return finishedUploads.size() + (currentRequest && currentRequest->web ? 1u : 0u);
}

// The order of the steps matters. Finishing before starting lets the next request begin in the
// same call, and polling before ResumeRoutines lets a reply that has just arrived be read at once.
// A download read at the end of this call is reported to its board by the next one.
void AndroidPlatform::Update() {
    for (auto& [board, watch] : refusedDownloads) {
        if (watch) {
            EngineInfo("leadboard onload-" + board->Id());
            // The count is set before OnLoad so that code run by the callback finds it matching
            // the rows held.
            board->SetCount(board->EntryCount());
            board->OnLoad(false);
        }
    }
    refusedDownloads.clear();

    if (currentRequest && FinishRequest(*currentRequest)) {
        PlatformRequest& done = *currentRequest;
        // Uploads report nothing to the board; only other requests whose board still exists do.
        if (done.type != PlatformRequest::Type::UploadScore && done.leaderboard != nullptr && done.board) {
            EngineInfo("leadboard onload-" + done.leaderboard->Id());
            done.leaderboard->SetCount(done.leaderboard->EntryCount());
            // With the AsLoaded setting a failed download is reported as a loaded one, otherwise
            // the real outcome is passed on.
            done.leaderboard->OnLoad(done.loadSucceeded ||
                                     services.failedDownloads == FailedDownloadReport::AsLoaded);
        }
        if (done.type == PlatformRequest::Type::UploadScore && done.web) {
            // Its reply is still on the way; it only writes its log lines when it comes.
            finishedUploads.push_back(std::move(currentRequest));
        }
        // After the move above the pointer is already empty and this does nothing; in the other
        // cases it frees the finished request.
        currentRequest.reset();
    }
    while (!currentRequest && !requests.empty()) {
        currentRequest = std::move(requests.front());
        requests.pop_front();
        StartRequest(*currentRequest);
    }

    // The client is created by the first request, so before that there is nothing to poll.
    if (http) {
        http->Poll();
    }
    ResumeRoutines();
}

void AndroidPlatform::StartRequest(PlatformRequest& request) {
    switch (request.type) {
    case PlatformRequest::Type::DownloadScores:
        StartDownload(request);
        break;
    case PlatformRequest::Type::UploadScore:
        StartUpload(request);
        break;
    default:
        Veldra::Debug::Log(std::string("start request err!") + TypeName(request.type));
        // Request types with no handling are marked as done, so the next Update drops them and
        // they do not block the queue.
        request.DidSucceed = true;
        break;
    }
}

// Tells whether the current request may leave the queue's front. A download leaves when its reply
// has been handled, an upload after a fixed time.
bool AndroidPlatform::FinishRequest(PlatformRequest& request) {
    if (request.type != PlatformRequest::Type::UploadScore) {
        return request.DidSucceed;
    }
    // An upload does not wait for its reply: it ends 1.2 s of real time after its first poll.
    const double now = Now();
    // A negative value means not polled yet. Despite its name the field holds the time of the
    // first poll: with 10.0 stored, the upload ends in the first Update at 11.2 or later, even if
    // its reply came sooner.
    if (request.scoreUploadFinishTime < 0.0) {
        request.scoreUploadFinishTime = now;
        return false;
    }
    if (now - request.scoreUploadFinishTime >= UploadFinishSeconds) {
        request.DidSucceed = true;
    }
    return request.DidSucceed;
}

HttpClient& AndroidPlatform::Http() {
    if (!http) {
        http = std::make_unique<HttpClient>();
    }
    return *http;
}

double AndroidPlatform::Now() const {
    return services.realtime ? services.realtime() : Engine::Get().Time().RealtimeSinceStartup();
}

// The publisher's id is preferred. A missing publisher and an empty id are treated alike and lead
// to the device's own identifier.
std::string AndroidPlatform::DeviceId() {
    std::string deviceId = services.publisher ? services.publisher->DeviceId() : std::string();
    if (deviceId.empty()) {
        deviceId = services.deviceUniqueIdentifier ? services.deviceUniqueIdentifier() : DeviceIdentifier::Get();
    }
    return deviceId;
}

// Prepares an address or a reply for the log. The device id and nickname are masked in both their
// escaped and their raw form, and line breaks become spaces so that the text stays on one log
// line.
std::string AndroidPlatform::ForLog(std::string text, const PlatformRequest& request) const {
    for (const std::string* secret : {&request.deviceId, &request.nickname}) {
        if (secret->empty()) {
            continue;
        }
        const std::string mark = secret == &request.deviceId ? "[device id]" : "[nickname]";
        ReplaceAll(text, PublisherLeaderboardWire::EscapeQueryValue(*secret), mark);
        ReplaceAll(text, *secret, mark);
    }
    std::replace_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    // Cut only after masking: a cut through an id would leave a piece that no longer matches and
    // so would be logged. The result has at most 512 bytes plus the three dots.
    if (text.size() > MaxLoggedReplyBytes) {
        text.resize(MaxLoggedReplyBytes);
        text += "...";
    }
    return text;
}

void AndroidPlatform::StartUpload(PlatformRequest& request) {
    // Id and nickname are kept in the request because EndUpload needs them later to mask the reply
    // in the log.
    request.deviceId = DeviceId();
    request.nickname = services.publisher ? services.publisher->Nickname() : NoNickname;
    const std::string channel = services.publisher ? services.publisher->Channel() : DefaultChannel;
    EngineInfo("[UploadScore]" + (request.board ? request.leaderboard->Id() : std::string()));
    // With no host the address stays empty; if the request then fails, WebError names the missing
    // setting instead of the request's own error.
    const std::string address =
        services.leaderboardBaseAddress.empty()
            ? std::string()
            : PublisherLeaderboardWire::UploadAddress(services.leaderboardBaseAddress, request.deviceId, channel,
                                                      request.score, request.nickname);
    request.web = Http().Get(address, services.requestOptions);
}

void AndroidPlatform::StartDownload(PlatformRequest& request) {
    // Kept for the reply as well: EndDownload hands the same id to the reader.
    request.deviceId = DeviceId();
    const std::string channel = services.publisher ? services.publisher->Channel() : DefaultChannel;
    // The board may have gone while the request was queued. The ids are then empty, but the
    // request still runs its course so that the queue moves on.
    const std::string boardId = request.board ? request.leaderboard->Id() : std::string();
    const std::string challengeId =
        request.board ? request.leaderboard->DailyChallengeId().value_or(std::string()) : std::string();
    const std::string address =
        services.leaderboardBaseAddress.empty()
            ? std::string()
            : PublisherLeaderboardWire::DownloadAddress(services.leaderboardBaseAddress, challengeId,
                                                        request.deviceId, channel);
    // The address carries the device id, so it is masked before it is logged.
    EngineError("[real path]" + ForLog(address, request));
    EngineInfo("[DownloadScores]" + boardId);
    request.web = Http().Get(address, services.requestOptions);
}

namespace {

std::string WebError(const HttpRequest& web, bool hasHost) {
    if (!hasHost) {
        return "no leaderboard host is set (QUELMIR_LEADERBOARD_HOST)";
    }
    return web.Error();
}

} // namespace

// The outcome of an upload is only logged; neither the board nor the caller is told. It can run
// while the upload is current or after it has moved to finishedUploads.
void AndroidPlatform::EndUpload(PlatformRequest& request) {
    const HttpRequest& web = *request.web;
    if (web.GetState() != HttpRequest::State::Done) {
        Veldra::Debug::Log("UploadScore fail with err-{0}", WebError(web, !services.leaderboardBaseAddress.empty()));
    } else {
        EngineInfo("[UploadScore]" + ForLog(web.Text(), request));
        const std::optional<int> code = PublisherLeaderboardWire::ReadUploadCode(web.Text());
        // Only code 1 counts as success. A reply with no readable code is logged as code 0.
        if (code == 1) {
            Veldra::Debug::Log("UploadScore sucess");
        } else {
            Veldra::Debug::Log("UploadScore fail with code-{0}", code.value_or(0));
        }
    }
    // Clearing the request marks the reply as handled, so ResumeRoutines does not read it twice
    // and can drop the upload. It comes last because web refers to this object.
    request.web.reset();
}

void AndroidPlatform::EndDownload(PlatformRequest& request) {
    const HttpRequest& web = *request.web;
    if (web.GetState() != HttpRequest::State::Done) {
        Veldra::Debug::Log("DownloadScores fail with err-{0}",
                           WebError(web, !services.leaderboardBaseAddress.empty()));
        request.loadSucceeded = false;
    } else {
        PublisherLeaderboardWire::DownloadReply reply =
            PublisherLeaderboardWire::ReadDownloadReply(web.Text(), request.deviceId);
        // New rows replace the old ones only if the reply holds a board; otherwise, and after a
        // failed request, the board keeps what it has. Rows are taken even from an incomplete
        // reply, which is then still reported as failed.
        if (reply.hasBoard && request.board) {
            if (request.leaderboard->EntryCount() > 0) {
                request.leaderboard->Clear();
            }
            for (PlatformLeaderboardRow& row : reply.rows) {
                request.leaderboard->AddEntry(std::move(row));
            }
        }
        request.loadSucceeded = reply.complete;
        if (!reply.complete) {
            Veldra::Debug::Log("DownloadScores fail with err-{0}", "the reply could not be read");
        }
    }
    // DidSucceed means finished, whatever the outcome, and loadSucceeded carries the result.
    // Without it a failed download would stay current and hold up the queue.
    request.DidSucceed = true;
    request.web.reset();
}

// Reads replies that have arrived, for the current request and for uploads that have already left
// the queue. A request without web has nothing to read and is passed over.
void AndroidPlatform::ResumeRoutines() {
    if (currentRequest && currentRequest->web && currentRequest->web->IsDone()) {
        if (currentRequest->type == PlatformRequest::Type::UploadScore) {
            EndUpload(*currentRequest);
        } else {
            EndDownload(*currentRequest);
        }
    }
    for (auto& upload : finishedUploads) {
        if (upload->web && upload->web->IsDone()) {
            EndUpload(*upload);
        }
    }
    // Handled uploads are removed after the loop, so the list does not change while it is being
    // walked.
    std::erase_if(finishedUploads, [](const std::unique_ptr<PlatformRequest>& r) { return !r->web; });
}
