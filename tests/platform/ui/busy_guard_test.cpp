// Tests of the guard that disables a form while its run pumps events.
#include "platform/ui/busy_guard.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

TEST(BusyGuard, DisablesAllButTheKeptControlsAndRestores) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* run = new QPushButton("Calculate", &form);
    auto* already = new QPushButton("Disabled before", &form);
    already->setEnabled(false);
    auto* box = new QGroupBox(&form);
    auto* cancel = new QPushButton("Cancel", box);
    auto* sibling = new QPushButton("Other", box);
    layout->addWidget(run);
    layout->addWidget(already);
    layout->addWidget(box);
    {
        plat::ui::BusyGuard guard(&form, {cancel});
        EXPECT_TRUE(plat::ui::BusyGuard::busy(&form));
        EXPECT_FALSE(run->isEnabled());
        EXPECT_FALSE(sibling->isEnabled());
        EXPECT_TRUE(cancel->isEnabled());
        EXPECT_TRUE(box->isEnabled());
        {
            plat::ui::BusyGuard nested(&form);
            EXPECT_FALSE(cancel->isEnabled());
        }
        EXPECT_TRUE(plat::ui::BusyGuard::busy(&form));
        EXPECT_TRUE(cancel->isEnabled());
    }
    EXPECT_FALSE(plat::ui::BusyGuard::busy(&form));
    EXPECT_TRUE(run->isEnabled());
    EXPECT_TRUE(sibling->isEnabled());
    EXPECT_FALSE(already->isEnabled());
}
