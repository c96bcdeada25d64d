/*
 * Every override turns its call into one line of text and hands it to Record, which either appends
 * it to calls or throws. A test shares the object with the bridge through a shared_ptr, so it can
 * script the answers, set fail or clear calls while the bridge still holds the plug-in.
 */
#pragma once
// A recording fake of the publisher's activity plug-in: every call in order as "Method(arg, arg)", scripted
// answers for the channel and device id, and a switch that makes every call fail.

#include "china/PublisherPlugin.h"

#include <stdexcept>
#include <string>
#include <vector>

class FakePublisherPlugin : public IPublisherPlugin {
public:
    std::vector<std::string> calls;
    std::string channel;
    std::string deviceId = "publisher-device";
    bool fail = false;

    // The comma operator runs Record first, so with fail set the exception leaves before the
    // answer is read; otherwise the scripted text is returned as it stands.
    std::string getChannelID() override { return Record("getChannelID()"), channel; }
    std::string GetDeviceID() override { return Record("GetDeviceID()"), deviceId; }
    void FirstSetPlayerName(const std::string& id) override { Record("FirstSetPlayerName(" + id + ")"); }
    void ExitGame() override { Record("ExitGame()"); }
    void OppoMoreGame() override { Record("OppoMoreGame()"); }
    void PrivacyPolicy() override { Record("PrivacyPolicy()"); }
    void AndroidActionPopup(const std::string& title, const std::string& message, const std::string& str1,
                            const std::string& str2, const std::string& str3) override {
        Record("AndroidActionPopup(" + title + ", " + message + ", " + str1 + ", " + str2 + ", " + str3 + ")");
    }
    void StartMission(const std::string& id) override { Record("StartMission(" + id + ")"); }
    void EndMission(const std::string& id, const std::string& reason) override {
        Record("EndMission(" + id + ", " + reason + ")");
    }
    void TDAction(const std::string& title, const std::string& payload) override {
        Record("TDAction(" + title + ", " + payload + ")");
    }

private:
    // The throw comes before the push, so a failed call leaves no line in calls.
    void Record(std::string call) {
        if (fail) {
            throw std::runtime_error("java.lang.NullPointerException");
        }
        calls.push_back(std::move(call));
    }
};
