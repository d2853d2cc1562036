// Shared set-up of the camera tests: module settings back to their defaults,
// messages recorded instead of shown, a language file with the camera texts.
#pragma once

#include "camera/CameraModule.h"
#include "camera/CameraSdk.h"
#include "camera/Oculon.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace plaquet::test {

// Makes an empty folder for each process and name. The process id keeps parallel test runs apart,
// and remove_all first clears anything left by an earlier run that had the same id.
inline std::filesystem::path cameraTempDir(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("plaquet-camera-" + std::to_string(getpid()) + "-" + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the shared module settings so that no value from an earlier test carries over.
        oculon::cameraSettings() = {};
        // Messages are collected in order in the fixture's vector instead of being shown, so tests
        // can compare the exact sequence.
        oculon::cameraMessage() = [this](const std::string& text) { messages.push_back(text); };
        dir = cameraTempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Tests compare the recorded messages with these texts.
        std::ofstream(dir / "lang.ini") << "[CameraManager]\n10000=No rotation\n10001=Rotation\n"
                                           "10006=Camera library missing\n10007=Camera not connected\n"
                                           "10008=no frame from %1 in %2 ms\n"
                                           "10009=incomplete frames from %1 in %2 ms: %3\n"
                                           "10010=camera %1 stopped answering\n"
                                           "10011=camera %1 format %2\n"
                                           "10014=camera %1 missing, found %2\n";
        // The temporary stream above is destroyed at the end of its statement, so the file is
        // complete on disk before it is loaded.
        OculonSetLanAndSetFile((dir / "lang.ini").c_str());
    }
    void TearDown() override {
        // Pairs with Oculon::NewInstance; TearDown runs even when an assertion ends the test
        // early.
        if (manager) Oculon::Release(manager);
        manager = nullptr;
        oculon::cameraSettings() = {};
        // The empty path restores the default lookup in the program folder for the next test.
        oculon::setCameraSdkPath({});
        std::filesystem::remove_all(dir);
    }
    /// The camera layer from the program folder, or none at all.
    static void useCameraLayer(bool on) {
        // Unloads any loaded layer first, so the new path applies at the next load.
        oculon::releaseCameraSdk();
        // An empty path means the program folder; a path that cannot exist forces the run without
        // a layer.
        oculon::setCameraSdkPath(on ? std::string() : std::string("/nonexistent/KivCameraSdk.so"));
    }
    Oculon* newManager() {
        // The fixture keeps the instance so TearDown can release it.
        manager = Oculon::NewInstance();
        return manager;
    }

    std::vector<std::string> messages;
    std::filesystem::path dir;
    Oculon* manager = nullptr;
};

}  // namespace plaquet::test
