// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one QApplication of a GUI test program, with the Qt main-thread dispatcher installed. It
// lives for the whole program (never in a function-level static); including this header registers it.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "base/MainThread.h"
#include "ui/QtDispatcher.h"

namespace uiapp {

class AppEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "quillmar-test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        QApplication::setApplicationDisplayName("Quillmar");
        InstallQtMainThreadDispatcher();
    }
    void TearDown() override {
        SetMainThreadDispatcher(nullptr);
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};

inline const bool kEnvironmentAdded = (::testing::AddGlobalTestEnvironment(new AppEnvironment), true);

}  // namespace uiapp
