// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser's rules, the about window's texts and the splash's closing.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "UiTestSupport.h"
#include "app/GlobalUnit.h"
#include "ui/AboutWindow.h"
#include "ui/DirectoryChooser.h"
#include "ui/SplashWindow.h"

TEST(DirectoryChooser, RefusesPseudoFileSystemsAndOpticalDiscs) {
    for (const char* p : {"/proc", "/sys/", "/dev", "/run"}) EXPECT_TRUE(IsRefusedFolder(p)) << p;
    for (const char* p : {"/", "/home", "/proc/self", "/runner", "/tmp"}) EXPECT_FALSE(IsRefusedFolder(p)) << p;

    const std::string mounts =
        "/dev/sda1 / ext4 rw 0 0\n"
        "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
        "/dev/sr1 /media/my\\040disc udf ro 0 0\n"
        "/dev/sdb1 /media/cdrom/usb vfat rw 0 0\n";
    EXPECT_TRUE(IsOnOpticalDisc("/media/cdrom", mounts));
    EXPECT_TRUE(IsOnOpticalDisc("/media/cdrom/video", mounts));
    EXPECT_TRUE(IsOnOpticalDisc("/media/my disc/x", mounts));
    EXPECT_FALSE(IsOnOpticalDisc("/media/cdrom2", mounts));      // another folder, same prefix
    EXPECT_FALSE(IsOnOpticalDisc("/media/cdrom/usb/a", mounts));  // the deeper mount decides
    EXPECT_FALSE(IsOnOpticalDisc("/home/user", mounts));
}

TEST(DirectoryChooser, OkDisabledOnRefusedNodesAndCdRomKeepsItOpen) {
    {
        // Not shown: a model watching /proc would read /proc/kmsg for its icons, which blocks.
        TfmDirectory refusing;
        refusing.SetFolder("/proc");
        EXPECT_FALSE(refusing.findChild<QPushButton*>("btnOk")->isEnabled());
    }
    TfmDirectory chooser;
    auto* ok = chooser.findChild<QPushButton*>("btnOk");
    ASSERT_NE(ok, nullptr);
    const std::string dir = testmedia::TempDir();
    chooser.SetFolder(QString::fromStdString(dir));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(chooser.SelectedFolder().toStdString(), dir);

    // The folder sits on a disc: a message, an empty result, and the window stays.
    chooser.SetMountTable("cd " + dir + " iso9660 ro 0 0\n");
    QStringList messages;
    chooser.ShowMessage = [&](const QString& text) { messages << text; };
    chooser.show();
    uitest::Click(ok);
    EXPECT_EQ(messages, QStringList{"Output folder cannot be located in CD-ROM.Please select another folder."});
    EXPECT_TRUE(chooser.Folder().isEmpty());
    EXPECT_TRUE(chooser.isVisible());

    chooser.SetMountTable("");
    uitest::Click(ok);
    EXPECT_EQ(chooser.Folder().toStdString(), dir);
    EXPECT_EQ(chooser.result(), QDialog::Accepted);

    // Cancel after a choice empties the result.
    chooser.show();
    uitest::Click(chooser.findChild<QPushButton*>("btnCancel"));
    EXPECT_TRUE(chooser.Folder().isEmpty());
}

TEST(SmallWindows, AboutShowsTitleVersionAndSiteAndSplashClosesAfterTheMainWindowShows) {
    TGlobalObject global("/tmp/");
    global.SetVersionText(" 1.2.3.4 ");
    TfrmAbout about(global);
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.findChild<QLabel*>("lblAppNameVer")->text(), "Quillmar 1.2.3.4 ");
    EXPECT_TRUE(about.findChild<QLabel*>("lblLink")->text().contains(QString::fromStdString(global.WebSiteUrl())));

    TfrmCover splash("/nonexistent/", " 1.60.0.0 ");  // no picture file: the built-in one
    EXPECT_GT(splash.width(), 100);
    splash.show();
    QWidget main;
    splash.CloseWhenShown(&main);
    QTest::qWait(1200);
    EXPECT_TRUE(splash.isVisible());  // the main window is not showing yet
    main.show();
    EXPECT_TRUE(uitest::WaitFor([&] { return !splash.isVisible(); })) << "the splash stayed up after the main window showed";
}
