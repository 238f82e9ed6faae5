// The regional presets a master database ships, brought into a project database beside its
// schema update: the rows that add the presets it lacks and correct the ones it holds.
#pragma once

#include <QString>
#include <QVariant>
#include <vector>

namespace dravik {

class TCustomSQLExec;
class TDBCCustomConnection;

/// One shipped preset: the region it belongs to (its parameter group, order and name) and its
/// state's name, order and six influence values.
struct PresetRow {
    QVariant group;       ///< RG_PR_REG_GROUP_ID
    QVariant regionOrder; ///< RG_ORDER
    QString region;       ///< RG_REGION
    QString state;        ///< ST_STATE
    /// ST_ORDER, ST_TANB, ST_ANGLE, ST_HARDROCK, ST_BS, ST_SLOPE_COEFF, ST_TIME_FACTOR, in this
    /// order (a null QVariant is NULL).
    QVariantList values;
};

/// The presets of the master (the STATE_PARAMS rows with ST_PRELOADED_OPT = 1 under their
/// REGIONS rows) compared with those of the target, as statements added to the update script.
///
/// A preset is found by names, never by keys: its region by parameter group and name (the
/// region of that name with the smallest key, when the target holds several), its state by name
/// among the pre-loaded rows of that region. The target's own rows are never changed: a region
/// the target already has (its own or shipped) takes the missing presets as it is, and rows not
/// pre-loaded are not looked at. A missing region or preset is inserted with a key drawn from
/// its generator, which is first brought past the table's greatest key, so that a key given by
/// hand to a row of the user's never collides; a pre-loaded preset whose order or values differ
/// from the master's gets the master's. Presets the master no longer ships stay.
///
/// The statements run in the script's transaction after the schema statements, so a table or
/// column the script creates is there for them. Not thread safe.
class PresetRows {
public:
    /// Reads the master's presets and the target's and adds the statements to \p exec (after a
    /// comment line, none when nothing differs). Either database is attached for the reading
    /// when it is not, and let go afterwards. A master that does not hold the preset tables with
    /// their columns and generators ships no presets: nothing is added. False when a database
    /// cannot be attached or read; nothing is added then and errorText says why.
    bool addUpdates(TDBCCustomConnection& master, TDBCCustomConnection& target, TCustomSQLExec& exec);

    /// The master's presets as the last addUpdates read them, in the master's order.
    const std::vector<PresetRow>& masterPresets() const { return mMaster; }
    int regionsAdded() const { return mRegionsAdded; }
    int presetsAdded() const { return mPresetsAdded; }
    int presetsUpdated() const { return mPresetsUpdated; }
    QString errorText() const { return mError; }

private:
    std::vector<PresetRow> mMaster;
    int mRegionsAdded = 0;
    int mPresetsAdded = 0;
    int mPresetsUpdated = 0;
    QString mError;
};

} // namespace dravik
