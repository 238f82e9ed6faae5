// The scenario editor's launchers of its levelling, dipping-grid and angle-of-draw tools.
#pragma once

#include <QObject>
#include <span>

class TfrmScenarios;

namespace kelb {

/// A condition on one of the scenario's options that a tool needs: the tool refuses, saying
/// `message`, while the option's value (NULL read as 0) is one that `refuses` answers true for.
struct ToolOptionRule {
    const char* field;
    bool (*refuses)(int value);
    const char* message;
};

/// "Adjust Scenario for Dipping Seams", "Calculate Angle of Draw" and "Define Grid Elevations by
/// an Inclined Plane": each checks what its tool needs (a scenario, no record being edited, the
/// scenario's mine plan and prediction points), sets CurrentScenarioID (and CurrentGridID for the
/// grid tool), opens the tool modally (through TfrmScenarios::execModal) and reads the editor again
/// after it, back on the scenario (and grid) it stood on. Installed by installEditorPages (a child
/// of the form). GUI thread only.
class ToolLaunchers : public QObject {
public:
    explicit ToolLaunchers(TfrmScenarios& form);

    void btnAdjustDippingClick();
    void btnCalcAngleofDrawClick();
    void btnCreateDipSurfaceClick();

private:
    /// The scenario guard and the edit guard every launcher starts with.
    bool scenarioReady();
    /// The scenario's option column \p field (NULL as 0).
    int option(const char* field) const;
    /// Whether the scenario's options meet \p rules; otherwise the message of the first they fail
    /// is logged and shown.
    bool optionsAllow(std::span<const ToolOptionRule> rules) const;
    /// A tool that needs the scenario's options to meet \p rules and the user's Yes to \p question:
    /// the guards, the rules and the question in this order, then the tool (see openTool()).
    template <class Form>
    void launch(std::span<const ToolOptionRule> rules, const char* question, bool refreshBefore);
    /// Opens \p make's form with the editor's list kept where it is: CurrentScenarioID set, the
    /// editor read again after the form (and before it with \p refreshBefore).
    template <class Form, class Make> void openTool(Make make, bool refreshBefore);

    TfrmScenarios& mForm;
};

} // namespace kelb
