// Fixture of the final-calculation tests: a project database copied from the built master with
// helpers that insert scenarios, panels, parcels, points and grids, and read results back.
#pragma once

#include "tests/app/app_form_fixture.h"

#include "platform/db/statement.h"

#include <QVariantMap>
#include <array>
#include <optional>
#include <vector>

namespace kelb::test {

// The helpers are public although this is a base class: the setup functions of the abort cases in
// final_run_test.cpp receive a fixture reference and call addRect() and the others from outside
// the class.
class FinalRunTest : public AppFormTest {
protected:
    void SetUp() override {
        AppFormTest::SetUp();
        // Without the base (no master database) there is nothing to build on.
        if (HasFatalFailure())
            return;
        // Scenarios refer to this row through SC_PR_ID, so it has to exist before a test calls
        // addScenario(). A derived SetUp must repeat the HasFatalFailure check, because a failed
        // assertion in here returns from this function alone.
        projectId = insert("PROJECTS", "PR_ID", {{"PR_CODE", "P1"}, {"PR_ACTIVE_OPT", 1}, {"PR_UNITS", 1}});
        g().CurrentProjectID = projectId;
    }

public:
    /// Inserts a row with bound values and answers its key.
    int insert(const QString& table, const QString& key, const QVariantMap& values) {
        // Column names double as parameter names. The map iterates in key order, so the project
        // row above becomes "insert into PROJECTS (PR_ACTIVE_OPT,PR_CODE,PR_UNITS) values
        // (:PR_ACTIVE_OPT,:PR_CODE,:PR_UNITS) returning PR_ID". Table and column names go into the
        // text unescaped and must be plain identifiers; an empty map would give an invalid
        // statement.
        QStringList columns, params;
        for (auto it = values.begin(); it != values.end(); ++it) {
            columns << it.key();
            params << QStringLiteral(":") + it.key();
        }
        plat::db::Transaction t(&db());
        plat::db::Statement s(&t, QStringLiteral("insert into %1 (%2) values (%3) returning %4")
                                      .arg(table, columns.join(","), params.join(","), key));
        for (auto it = values.begin(); it != values.end(); ++it)
            s.param(it.key()).setValue(it.value());
        s.execute();
        const int id = int(s.asInt64(0));
        // Each row is committed in its own transaction, so that a run, which works in a different
        // transaction, can see it. The key is read before the commit ends the statement's
        // transaction.
        t.commit();
        return id;
    }

    // A minePlan of 0 calculates the rectangular panels and 1 the parcels. A predPoints of 0 takes
    // the grids and 1 the scattered points; 2 takes the scattered points in as well.
    int addScenario(const QString& code, int minePlan, int predPoints, int active = 1) {
        return insert("SCENARIOS", "SC_ID",
                      {{"SC_PR_ID", projectId},
                       {"SC_CODE", code},
                       {"SC_ACTIVE_OPT", active},
                       {"SC_MINE_PLAN_OPT", minePlan},
                       {"SC_PRED_POINTS_OPT", predPoints},
                       {"SC_CALC_DYNAM_ON_MEAS", 0}});
    }

    /// A rectangular panel [W, E] x [S, N] with seam elevation 0, tanB 2, thickness 2 m, factor 60 %,
    /// strain coefficient 0.3; `extra` overrides or adds columns.
    int addRect(int sc, const QString& code, double W, double E, double S, double N, QVariantMap extra = {}) {
        // With these defaults the kernel coefficient S is -2.0 * 60 / 100 = -1.2, and a point at
        // elevation 500 has the influence radius (500 - 0) / 2 = 250. Expected values in the tests
        // rest on both numbers, so changing a default here changes them.
        QVariantMap v{{"RP_SC_ID", sc},           {"RP_CODE", code},        {"RP_ACTIVE_OPT", 1},
                      {"RP_PARCEL_OPT", 0},       {"RP_WEST_BOUNDARY", W},  {"RP_EAST_BOUNDARY", E},
                      {"RP_SOUTH_BOUNDARY", S},   {"RP_NORTH_BOUNDARY", N}, {"RP_ELEVATION", 0.0},
                      {"RP_EXTR_THICKNESS", 2.0}, {"RP_SUBS_FACTOR", 60.0}, {"RP_SUBS_FACTOR_OPT", 0},
                      {"RP_BS_STRAIN", 0.3},      {"RP_TANB", 2.0},         {"RP_SLOPE_COEFF", 0.5},
                      {"RP_EDGE_EFFECT_OPT", 0}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v[it.key()] = it.value();
        return insert("RECT_PANELS", "RP_ID", v);
    }

    /// A parcel with the same coefficients as addRect and the given vertices (x, y, z) in order.
    int addParcel(int sc, const QString& code, const std::vector<std::array<double, 3>>& vertices,
                  QVariantMap extra = {}) {
        QVariantMap v{{"PP_SC_ID", sc},           {"PP_CODE", code},        {"PP_ACTIVE_OPT", 1},
                      {"PP_PARCEL_OPT", 0},       {"PP_ELEVATION", 0.0},    {"PP_ELEVATION_AVG_OPT", 1},
                      {"PP_EXTR_THICKNESS", 2.0}, {"PP_SUBS_FACTOR", 60.0}, {"PP_SUBS_FACTOR_OPT", 0},
                      {"PP_BS_STRAIN", 0.3},      {"PP_TANB", 2.0},         {"PP_SLOPE_COEFF", 0.5},
                      {"PP_EDGE_EFFECT_OPT", 0}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v[it.key()] = it.value();
        const int pp = insert("POLY_PANELS", "PP_ID", v);
        int order = 1;
        // PPP_ORDER counts from 1 in the order given. The outline is stored as it comes: a caller
        // who wants it closed repeats the first vertex, otherwise the run closes it.
        for (const auto& p : vertices)
            insert("POLY_PANEL_POINTS", "PPP_ID",
                   {{"PPP_SC_ID", sc},
                    {"PPP_PP_ID", pp},
                    {"PPP_ORDER", order++},
                    {"PPP_ACTIVE_OPT", 1},
                    {"PPP_X", p[0]},
                    {"PPP_Y", p[1]},
                    {"PPP_Z", p[2]}});
        return pp;
    }

    int addPoint(int sc, const QString& code, double x, double y, std::optional<double> z, int order,
                 QVariantMap extra = {}) {
        QVariantMap v{{"SP_SC_ID", sc}, {"SP_CODE", code}, {"SP_ACTIVE_OPT", 1},     {"SP_ORDER", order},
                      {"SP_X", x},      {"SP_Y", y},       {"SP_SLOPE_CORR_OPT", 0}, {"SP_ROT_ANGLE", 0.0}};
        // The column is always part of the insert; an absent elevation is bound as an invalid
        // QVariant and stored as null.
        v["SP_Z"] = z ? QVariant(*z) : QVariant();
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v[it.key()] = it.value();
        return insert("SCAT_POINTS", "SP_ID", v);
    }

    /// A grid of `cols` x `rows` nodes from (x0, y0) with spacing `step` and elevation `z`.
    int addGrid(int sc, const QString& code, int cols, int rows, double x0, double y0, double step, double z,
                QVariantMap extra = {}) {
        // The overrides reach this header row alone. Changing GP_GRID_COLUMNS through `extra`
        // leaves the number of nodes made below at cols * rows.
        QVariantMap v{{"GP_SC_ID", sc},
                      {"GP_CODE", code},
                      {"GP_ACTIVE_OPT", 1},
                      {"GP_GRID_COLUMNS", cols},
                      {"GP_GRID_ROWS", rows},
                      {"GP_SLOPE_CORR_OPT", 0},
                      {"GP_GPD_NO_POINTS", cols * rows}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v[it.key()] = it.value();
        const int gp = insert("GRID_POINTS", "GP_ID", v);
        // All nodes share one transaction and one statement with new parameter values, instead of
        // a call of insert() with its own commit for each of what may be hundreds of nodes.
        plat::db::Transaction t(&db());
        plat::db::Statement s(
            &t, QStringLiteral("insert into GRID_POINT_DETAILS (GPD_SC_ID, GPD_GP_ID, GPD_X, GPD_Y, "
                               "GPD_Z, GPD_COL, GPD_ROW) values (:S, :G, :X, :Y, :Z, :C, :R)"));
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) {
                s.param("S").setInteger(sc);
                s.param("G").setInteger(gp);
                // Columns and rows count from 1, so the first node lies exactly at (x0, y0). In a
                // grid from (0, 0) with step 100, column 2 of row 3 is at (100, 200).
                s.param("X").setDouble(x0 + (c - 1) * step);
                s.param("Y").setDouble(y0 + (r - 1) * step);
                s.param("Z").setDouble(z);
                s.param("C").setInteger(c);
                s.param("R").setInteger(r);
                s.execute();
            }
        t.commit();
        return gp;
    }

    /// addGrid() with the header's extent (GP_XMIN .. GP_YSTEP) filled in from the nodes it makes.
    int addGridWithExtent(int sc, const QString& code, int cols, int rows, double x0, double y0, double step,
                          double z, QVariantMap extra = {}) {
        // There is one step fewer than there are nodes: 3 columns from 100 with step 20 end at
        // 140. The extent goes to addGrid() as its overrides, after the caller's own have been
        // laid over it.
        QVariantMap v{{"GP_XMIN", x0}, {"GP_XMAX", x0 + (cols - 1) * step}, {"GP_XSTEP", step},
                      {"GP_YMIN", y0}, {"GP_YMAX", y0 + (rows - 1) * step}, {"GP_YSTEP", step}};
        for (auto it = extra.begin(); it != extra.end(); ++it)
            v[it.key()] = it.value();
        return addGrid(sc, code, cols, rows, x0, y0, step, z, v);
    }

    /// Every row of the scenario tables, values in full precision: equal dumps are equal data.
    QString dump() {
        QString out;
        // The rows are ordered by the first column, so a rewritten row does not move within the
        // text. Nulls get their own marker to keep them distinct from empty strings.
        for (const char* t : {"SCENARIOS", "RECT_PANELS", "POLY_PANELS", "POLY_PANEL_POINTS", "SCAT_POINTS",
                              "GRID_POINTS", "GRID_POINT_DETAILS"}) {
            out += QString::fromLatin1(t) + QStringLiteral(":\n");
            for (const QVariantList& row : rows(QStringLiteral("select * from %1 order by 1").arg(t))) {
                QStringList cells;
                for (const QVariant& v : row)
                    cells << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                out += cells.join('|') + '\n';
            }
        }
        return out;
    }

    /// SC_DATE_CALC_FIN_LAST of the scenario is set.
    bool stamped(int sc) {
        // The scenario must exist, since the first row is taken without a check.
        return !rows(QStringLiteral("select SC_DATE_CALC_FIN_LAST from SCENARIOS where SC_ID = %1")
                         .arg(sc))[0][0]
                    .isNull();
    }

    int projectId = 0;
};

} // namespace kelb::test
