// SPDX-License-Identifier: GPL-3.0-or-later
// The preference dialog's deinterlacing switch, clicked through the dialog's window: it shows the
// stored preference (on when none is stored), Ok stores it, Default turns it back on.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QPushButton>

#include "UiTestSupport.h"
#include "app/GlobalUnit.h"
#include "app/IniStore.h"
#include "ui/PreferenceDialog.h"

using namespace uitest;

namespace {

void ClickThroughWindow(QWidget& window, QWidget* target, QPoint at) {
    ASSERT_NE(target, nullptr);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, target->mapTo(&window, at));
}
void ClickThroughWindow(QWidget& window, QWidget* target) { ClickThroughWindow(window, target, target->rect().center()); }

TEST(PreferenceDialog, DeinterlacingSwitchShowsAndStoresThePreference) {
    SettingsFolder files;
    TAppSettings settings(files.path);
    RecordingPrompt prompt;
    TPreferenceServices services;
    services.prompt = &prompt;
    TfrmPreference dialog(settings, std::move(services));
    auto stored = [&] { return TIniStore(files.path).ReadString(kSettingsSection, kKeyAutoDeinterlace, "<missing>"); };
    ASSERT_EQ(stored(), "<missing>");

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* box = Find<QCheckBox>(dialog, "ckDeinterlace");
    EXPECT_TRUE(box->isChecked());  // on unless turned off
    ClickThroughWindow(dialog, box, QPoint(6, box->height() / 2));
    EXPECT_FALSE(box->isChecked());
    ClickThroughWindow(dialog, Find<QPushButton>(dialog, "btnOk"));
    EXPECT_EQ(stored(), "0");
    EXPECT_FALSE(settings.AutoDeinterlace());

    // Showing again reads the stored value; Default turns it on, Ok stores that.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(box->isChecked());
    ClickThroughWindow(dialog, Find<QPushButton>(dialog, "btnDefault"));
    EXPECT_TRUE(box->isChecked());
    ClickThroughWindow(dialog, Find<QPushButton>(dialog, "btnOk"));
    EXPECT_EQ(stored(), "1");
    EXPECT_TRUE(prompt.messages.empty());
}

}  // namespace
