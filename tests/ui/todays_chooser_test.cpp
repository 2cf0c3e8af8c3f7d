// SPDX-License-Identifier: GPL-3.0-or-later
// Today's formats in the main window's chooser, clicked through the window: the category comes
// after the 25 device categories, expands, and choosing a format stores it and loads its boxes.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include "UiTestSupport.h"
#include "app/FormatCatalogue.h"
#include "app/IniStore.h"
#include "widgets/FormatChooserList.h"
#include "widgets/ParameterCombo.h"

using namespace uitest;

namespace {

TEST(TodaysFormats, ChosenInTheListAndTheirBoxesLoad) {
    MainWindowFixture f;
    QWidget& w = *f.window;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    auto* lst1 = Find<FormatChooserList>(w, "lst1");
    auto* button = Find<QToolButton>(w, "imgbtn1");
    Click(button);
    ASSERT_TRUE(lst1->isVisible());

    const auto rowOf = [&](const QString& text) { return RowOf(lst1, text); };
    const auto clickRow = [&](int row, int x) { ClickRow(lst1, row, x); };
    const int category = rowOf("Today's formats");
    EXPECT_EQ(category, lst1->count() - 1);  // the last of the collapsed categories
    clickRow(category, 8);
    const int row = rowOf("AV1 Video (*.webm)");
    ASSERT_EQ(row, category + 4);
    EXPECT_EQ(lst1->count(), category + 1 + 8);
    clickRow(row, 80);
    EXPECT_FALSE(lst1->isVisible());

    const TIniStore settings(f.files.path);
    EXPECT_EQ(settings.ReadString("settings", "FormatCode", ""), "2503");
    EXPECT_EQ(Find<QLineEdit>(w, "edt1")->text(), "AV1 Video (*.webm)");
    EXPECT_EQ(Find<ParameterCombo>(w, "cmbVideoEncoder")->currentText(), "AV1");
    EXPECT_EQ(Find<ParameterCombo>(w, "cmbAudioEncoder")->currentText(), "Opus");
    EXPECT_EQ(Find<ParameterCombo>(w, "cmbVideoSize")->currentText(), "1920x1080");
    EXPECT_TRUE(Find<ParameterCombo>(w, "cmbVideoBitRate")->isEnabled());
}

}  // namespace
