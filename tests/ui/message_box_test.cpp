// SPDX-License-Identifier: GPL-3.0-or-later
// The boxes the application-wide handler shows on screen: the caption is the application title
// and the icon says what happened (an engine error warns, anything else is an error), also when
// a window hands its own prompt to the handler.
#include <gtest/gtest.h>

#include <QMessageBox>
#include <stdexcept>

#include "UiTestSupport.h"
#include "base/Types.h"
#include "ui/GuiUserPrompt.h"

using namespace uitest;

TEST(MessageBoxes, UncaughtErrorsShowTheTitleAndTheirIcon) {
    QWidget owner;
    owner.show();
    TGuiUserPrompt prompt(&owner);
    const struct {
        std::exception_ptr error;
        QMessageBox::Icon icon;
    } cases[] = {
        {std::make_exception_ptr(FFmpegException("Cannot open the codec.")), QMessageBox::Warning},
        {std::make_exception_ptr(std::runtime_error("Cannot write the file.")), QMessageBox::Critical},
    };
    for (const auto& c : cases) {
        for (IUserPrompt* through : {static_cast<IUserPrompt*>(&prompt), static_cast<IUserPrompt*>(nullptr)}) {
            SCOPED_TRACE(through ? "the window's prompt" : "no prompt");
            bool seen = false;
            WhenModal<QMessageBox>([&](QMessageBox& box) {
                seen = true;
                EXPECT_EQ(box.icon(), c.icon);
                EXPECT_EQ(box.windowTitle(), "Quillmar");
                EXPECT_TRUE(box.text().startsWith("Cannot ")) << box.text().toStdString();
                if (through) {
                    EXPECT_EQ(box.parentWidget(), &owner);
                }
                box.accept();
            });
            ShowApplicationException(c.error, through);
            EXPECT_TRUE(seen);
        }
    }
}
