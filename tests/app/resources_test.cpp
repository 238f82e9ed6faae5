// The resource videos form: the five videos, what "Play Video" opens, and the box it shows when
// the video or a player is missing.
#include "app/resources.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/kelb_context.h"
#include "tests/support/form_gallery.h"
#include "tests/support/scripted_dialogs.h"

namespace {

// Drives the resource videos form against a temporary program folder, with openUrl replaced by a
// lambda, so no real player is started. A test puts files in place with ship() if it needs them,
// calls open(), picks a row and clicks btnPlay. It then checks what reached opened, dialogs and,
// for the failures, the context's log. The lambda captures the fixture itself, so a form from
// open() must not outlive it; the tests hold it in a local variable.
struct ResourcesTest : ::testing::Test {
    kelb::test::ScriptedDialogs dialogs;
    kelb::AppContext context{dialogs};
    QTemporaryDir folder;
    QList<QUrl> opened;
    bool playerStarts = true;

    std::unique_ptr<TfrmResources> open() {
        // Set before the form is constructed, so that its constructor already sees the temporary
        // folder.
        context.programFolder = folder.path() + "/";
        auto form = std::make_unique<TfrmResources>(context);
        form->openUrl = [this](const QUrl& url) {
            // The URL is recorded even when playerStarts is false, which lets the "no player" case
            // check that opening was tried.
            opened << url;
            return playerStarts;
        };
        form->show();
        return form;
    }
    /// Puts a video into the program folder's "Resources" as an installation would; its path.
    QString ship(const QString& name) {
        QDir(folder.path()).mkpath("Resources");
        const QString path = folder.path() + "/Resources/" + name;
        QFile f(path);
        // Opening for writing creates the file, which stays empty: nothing plays it, so only its
        // existence counts.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
};

TEST_F(ResourcesTest, ListsTheFiveVideosWithTheFirstSelected) {
    auto form = open();
    // Stops the test here on a wrong count, because item() returns null for a row that does not
    // exist and the next lines dereference it.
    ASSERT_EQ(form->lstVideos->count(), 5);
    EXPECT_EQ(form->lstVideos->item(0)->text(), "KELB_01_Creating Projects and Scenarios.mp4");
    EXPECT_EQ(form->lstVideos->item(4)->text(), "KELB_05_Calibrations and Slope Parameter.mp4");
    EXPECT_EQ(form->lstVideos->currentRow(), 0);
}

TEST_F(ResourcesTest, PlayOpensTheChosenVideoFromTheResourcesFolder) {
    const QString path = ship("KELB_03_Final Calculations.mp4");
    auto form = open();
    // Rows count from 0, so row 2 is the third video, KELB_03.
    form->lstVideos->setCurrentRow(2);
    form->btnPlay->click();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(path));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ResourcesTest, PlaySaysSoInABoxWhenTheVideoIsMissingOrNoPlayerStarts) {
    const QString path = folder.path() + "/Resources/KELB_02_Importing from Map.mp4";
    struct Case {
        const char* name;
        bool shipped;
        bool playerStarts;
        QString box;
        bool opens;
    };
    // The order matters: both cases share one folder and ship() leaves its file there, so
    // "missing" has to run before "no player".
    for (const Case& c :
         {Case{"missing", false, true, "The video was not found: " + path, false},
          Case{"no player", true, false,
               "No application could be started to play the video (a video player is needed):\r\n" + path,
               true}}) {
        SCOPED_TRACE(c.name);
        if (c.shipped)
            ship("KELB_02_Importing from Map.mp4");
        playerStarts = c.playerStarts;
        // The URLs and boxes of the previous case would otherwise still be there and be counted
        // for this one.
        opened.clear();
        dialogs.clearShown();
        auto form = open();
        form->lstVideos->setCurrentRow(1);
        form->btnPlay->click();
        EXPECT_EQ(dialogs.texts(), QStringList{c.box});
        const auto findings = kelb::test::runFormGalleryOnBoxesShown(
            dialogs, QStringLiteral("resources-play-") + QString::fromLatin1(c.name).replace(' ', '-'));
        EXPECT_TRUE(findings.empty()) << kelb::test::describe(findings).toStdString();
        EXPECT_EQ(opened, c.opens ? QList<QUrl>{QUrl::fromLocalFile(path)} : QList<QUrl>{});
        // Only the first 20 characters are looked for, such as "The video was not fo", so the path
        // and the line break in the box text play no part in the log check.
        EXPECT_TRUE(context.log.LogLines().join('\n').contains(c.box.left(20)))
            << context.log.LogLines().join('\n').toStdString();
    }
}

TEST_F(ResourcesTest, PlayWithoutASelectionSaysSoAndOpensNothing) {
    auto form = open();
    form->lstVideos->clearSelection();
    // Clearing the selection leaves the current item as it was, so that is reset too and
    // currentRow() becomes -1.
    form->lstVideos->setCurrentItem(nullptr);
    form->btnPlay->click();
    EXPECT_EQ(dialogs.texts(), QStringList{"Item not selected"});
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
