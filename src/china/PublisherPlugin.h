#pragma once
// The publisher's Android activity plug-in as the game calls it: one method per call, with the plug-in's own
// method names. The plug-in answers through engine messages to the scene object "InteractiveManager"
// (InteractiveManager::SendMessage). A call the plug-in fails raises std::runtime_error.
//
// The desktop bridge's version (DesktopPublisherPlugin) is the one the running game binds; tests bind a
// recording fake. Main thread only.

#include <functional>
#include <string>

class IPublisherPlugin {
public:
    virtual ~IPublisherPlugin() = default;
    virtual std::string getChannelID() = 0;
    virtual std::string GetDeviceID() = 0;
    // Lets the player choose a nickname; answers "PlayerNameSucess" with it.
    virtual void FirstSetPlayerName(const std::string& deviceUniqueIdentifier) = 0;
    virtual void ExitGame() = 0;
    virtual void OppoMoreGame() = 0;
    virtual void PrivacyPolicy() = 0;
    // A native pop-up of up to three buttons ("nil" marks a missing one); answers "PopupActionBack" with the
    // number of the button pressed.
    virtual void AndroidActionPopup(const std::string& title, const std::string& message, const std::string& str1,
                                    const std::string& str2, const std::string& str3) = 0;
    virtual void StartMission(const std::string& missionId) = 0;
    virtual void EndMission(const std::string& missionId, const std::string& reason) = 0;
    // An analytics event: its title and its compact JSON payload.
    virtual void TDAction(const std::string& title, const std::string& payload) = 0;
};

// The desktop bridge's plug-in:
// - the channel is the setting QUELMIR_PUBLISHER_CHANNEL (none: empty, which the bridge reads as its default);
// - the device id is 32 random hexadecimal digits made on the first run and kept in the player preferences
//   ("publisherDeviceId");
// - the nickname is asked with the game's own text prompt (the application installs it as `askNickname`);
//   without a prompt, or when the player cancels it, the answer is an empty name, which chooses none;
// - leaving the game ends the application as the desktop's close of the window does (the engine's quit request:
//   the host ends its loop and the application's quit saves the game in progress), or calls `quit` when set;
// - missions and analytics events are written to the game log (they carry no personal identifier);
// - the desktop has no page of further games, no privacy page of the publisher's and no native pop-up: those
//   calls log that they are not available, and the pop-up answers no button.
class DesktopPublisherPlugin final : public IPublisherPlugin {
public:
    static constexpr const char* DeviceIdPreference = "publisherDeviceId";

    struct Hooks {
        // Shows the text prompt and calls the continuation with the text (empty when cancelled).
        std::function<void(std::function<void(const std::string&)> done)> askNickname;
        // Ends the application in place of the engine's quit request (tests).
        std::function<void()> quit;
    };

    explicit DesktopPublisherPlugin(Hooks hooks = {});

    std::string getChannelID() override;
    std::string GetDeviceID() override;
    void FirstSetPlayerName(const std::string& deviceUniqueIdentifier) override;
    void ExitGame() override;
    void OppoMoreGame() override;
    void PrivacyPolicy() override;
    void AndroidActionPopup(const std::string& title, const std::string& message, const std::string& str1,
                            const std::string& str2, const std::string& str3) override;
    void StartMission(const std::string& missionId) override;
    void EndMission(const std::string& missionId, const std::string& reason) override;
    void TDAction(const std::string& title, const std::string& payload) override;

private:
    Hooks hooks;
};
