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

// What a routine sets on the controls the guard holds disabled is what they show once it ends;
// an enabling comes into force only then, so nothing can be clicked while the run lasts.
TEST(BusyGuard, ControlsEndInTheStateTheRoutineLastGaveThem) {
    struct Case {
        const char* name;
        bool before;                   // the state the form gave the controls before the run
        std::vector<bool> routineSets; // setEnabled() calls made during the run, in order
        bool afterRun;
    };
    const Case cases[] = {
        {"untouched", true, {}, true},
        {"disabled", true, {false}, false},
        {"enabled then disabled", true, {true, false}, false},
        {"disabled then enabled", true, {false, true}, true},
        {"enabled", true, {true}, true},
        {"off before, untouched", false, {}, false},
        {"off before, enabled", false, {true}, true},
        {"off before, enabled then disabled", false, {true, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* button = new QPushButton("Post", &form);
        auto* box = new QGroupBox(&form);
        auto* inBox = new QPushButton("Edit", box);
        auto* cancel = new QPushButton("Cancel", &form);
        layout->addWidget(button);
        layout->addWidget(box);
        layout->addWidget(cancel);
        button->setEnabled(c.before);
        inBox->setEnabled(c.before);
        {
            plat::ui::BusyGuard guard(&form, {cancel});
            ASSERT_FALSE(button->isEnabled());
            ASSERT_FALSE(inBox->isEnabled());
            for (const bool enabled : c.routineSets) {
                button->setEnabled(enabled);
                inBox->setEnabled(enabled);
                // Still out of use while the run lasts.
                EXPECT_FALSE(button->isEnabled());
                EXPECT_FALSE(inBox->isEnabled());
            }
        }
        EXPECT_EQ(button->isEnabled(), c.afterRun);
        EXPECT_EQ(inBox->isEnabled(), c.afterRun);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_TRUE(cancel->isEnabled());
    }
}

// A run inside another keeps its own controls usable, even those the outer run took out of use, and
// hands the outer run's state back when it ends.
TEST(BusyGuard, AGuardInsideAnotherEnablesItsOwnKeptControls) {
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* outerCancel = new QPushButton("Cancel", &form);
    auto* box = new QGroupBox(&form);
    auto* boxLayout = new QVBoxLayout(box);
    auto* innerCancel = new QPushButton("Cancel step", box);
    auto* sibling = new QPushButton("Other", box);
    // Out of use by the form's own rule: a run that keeps it does not bring it back.
    auto* off = new QPushButton("Off", box);
    off->setEnabled(false);
    boxLayout->addWidget(innerCancel);
    boxLayout->addWidget(sibling);
    boxLayout->addWidget(off);
    // Off before both runs; the step's routine enables it, which comes into force after both.
    auto* later = new QPushButton("Later", &form);
    later->setEnabled(false);
    layout->addWidget(outerCancel);
    layout->addWidget(box);
    layout->addWidget(later);
    {
        plat::ui::BusyGuard outer(&form, {outerCancel});
        ASSERT_FALSE(innerCancel->isEnabled());
        {
            plat::ui::BusyGuard inner(&form, {innerCancel, off});
            EXPECT_TRUE(innerCancel->isEnabled());
            EXPECT_FALSE(off->isEnabled());
            EXPECT_TRUE(box->isEnabled());
            EXPECT_FALSE(sibling->isEnabled());
            EXPECT_FALSE(outerCancel->isEnabled());
            // The step's routine may switch its own Cancel off and on again.
            innerCancel->setEnabled(false);
            innerCancel->setEnabled(true);
            EXPECT_TRUE(innerCancel->isEnabled());
            later->setEnabled(true);
            EXPECT_FALSE(later->isEnabled());
        }
        EXPECT_FALSE(later->isEnabled());
        EXPECT_TRUE(outerCancel->isEnabled());
        EXPECT_FALSE(innerCancel->isEnabled());
        EXPECT_FALSE(sibling->isEnabled());
        EXPECT_FALSE(box->isEnabled());
        // The outer run's routine still decides what its end shows.
        sibling->setEnabled(false);
    }
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(innerCancel->isEnabled());
    EXPECT_FALSE(sibling->isEnabled());
    EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(outerCancel->isEnabled());
    EXPECT_TRUE(later->isEnabled());
}
