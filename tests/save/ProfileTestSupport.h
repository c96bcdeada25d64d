/*
 * Tests that touch profile files derive from this fixture and reach the files through its helpers,
 * by bare name. Set-up remembers the engine's folder and locale before switching, and tear-down
 * restores them before deleting the folder. A derived fixture that overrides either step must call
 * the base version, or the shared singletons keep the wrong folder.
 */
#pragma once
// A fresh profile service over a data folder of its own for the length of a test; puts back the engine's folder,
// the current locale and a fresh profile afterwards.

#include "engine/Engine.h"
#include "save/Profile.h"
#include "text/LocaleDatabase.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>

class ProfileFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousFolder = Engine::Get().GetStorage().Folder();
        previousLocale = LocaleDatabase::Instance().CurrentLocale();
        static int counter = 0;
        // The counter keeps tests of one process apart, the process id keeps parallel processes
        // apart.
        folder = std::filesystem::temp_directory_path() /
                 ("quelmir-profile-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // A folder left by an earlier process with the same id would otherwise bring its old files
        // into this test.
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        Engine::Get().GetStorage().SetFolder(folder.string());
        Profile::Instance().Reset();
    }

    void TearDown() override {
        Profile::Instance().Reset();
        Engine::Get().GetStorage().SetFolder(previousFolder);
        LocaleDatabase::Instance().SetCurrentLocale(previousLocale);
        // With an error code the removal doesn't throw, so a failed clean-up can't fail the test.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    std::string PathOf(const std::string& name) const { return (folder / name).string(); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }

    std::string ReadRaw(const std::string& name) const {
        // A file that can't be opened reads as an empty string.
        std::ifstream in(folder / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    void WriteRaw(const std::string& name, const std::string& bytes) const {
        // The stream closes on return, so the bytes are there for whoever reads the file next.
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out << bytes;
    }

    std::filesystem::path folder;

private:
    std::string previousFolder;
    std::shared_ptr<const Locale> previousLocale;
};
