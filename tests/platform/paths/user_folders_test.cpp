// Tests of the user-folder lookups and their overrides.
#include "platform/paths/user_folders.h"

#include <gtest/gtest.h>

TEST(UserFolders, OverridesWinAndLoseTheirTrailingDelimiter) {
    plat::paths::setDocumentsFolderOverride("/tmp/home/Documents/");
    EXPECT_EQ(plat::paths::documentsFolder(), "/tmp/home/Documents");
    // An empty override is still an override: it gives an empty folder, not the user's own.
    plat::paths::setDocumentsFolderOverride("");
    EXPECT_EQ(plat::paths::documentsFolder(), "");
    // The real folder differs between machines, so only the missing trailing delimiter can be
    // checked.
    plat::paths::clearDocumentsFolderOverride();
    EXPECT_FALSE(plat::paths::documentsFolder().endsWith('/'));

    plat::paths::setConfigFolderOverride("/tmp/cfg");
    EXPECT_EQ(plat::paths::configFolder(), "/tmp/cfg");
    plat::paths::clearConfigFolderOverride();
    EXPECT_TRUE(plat::paths::configFolder().endsWith("/KELB7"));
}
