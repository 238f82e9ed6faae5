// The resource videos form: the five videos, and what "Play Video" opens.
#include "app/resources.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/kelb_context.h"
#include "tests/support/scripted_dialogs.h"

namespace {

struct ResourcesTest : ::testing::Test {
    kelb::test::ScriptedDialogs dialogs;
    kelb::AppContext context{dialogs};
    QList<QUrl> opened;

    std::unique_ptr<TfrmResources> open() {
        context.programFolder = "/opt/kelb7/";
        auto form = std::make_unique<TfrmResources>(context);
        form->openUrl = [this](const QUrl& url) {
            opened << url;
            return true;
        };
        form->show();
        return form;
    }
};

TEST_F(ResourcesTest, ListsTheFiveVideosWithTheFirstSelected) {
    auto form = open();
    ASSERT_EQ(form->lstVideos->count(), 5);
    EXPECT_EQ(form->lstVideos->item(0)->text(), "KELB_01_Creating Projects and Scenarios.mp4");
    EXPECT_EQ(form->lstVideos->item(4)->text(), "KELB_05_Calibrations and Slope Parameter.mp4");
    EXPECT_EQ(form->lstVideos->currentRow(), 0);
}

TEST_F(ResourcesTest, PlayOpensTheChosenVideoFromTheResourcesFolder) {
    auto form = open();
    form->lstVideos->setCurrentRow(2);
    form->btnPlay->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile("/opt/kelb7/Resources/KELB_03_Final Calculations.mp4"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ResourcesTest, PlayWithoutASelectionSaysSoAndOpensNothing) {
    auto form = open();
    form->lstVideos->clearSelection();
    form->lstVideos->setCurrentItem(nullptr);
    form->btnPlay->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Item not selected"});
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
