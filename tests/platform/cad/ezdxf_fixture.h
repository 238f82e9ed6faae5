// DXF fixtures written by ezdxf, ezdxf's description of a DXF file, and the same description of a
// drawing, so a test can hold what the reader or writer did against an independent DXF library.
#pragma once

#include "platform/cad/drawing.h"
#include "tests/support/debian_python.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <cmath>

namespace kelb::test::cad {

inline QString python() {
    return debianPython();
}

inline QString ezdxfTool() {
    return QStringLiteral(KELB_TEST_DATA_DIR "/cad/ezdxf_tool.py");
}

inline bool ezdxfAvailable() {
    static const bool available = QProcess::execute(python(), {"-c", "import ezdxf"}) == 0;
    return available;
}

/// Runs the interpreter with `arguments`; its standard output, or empty after a test failure
/// naming `what` and the error output.
inline QByteArray runPython(const QStringList& arguments, const QString& what) {
    QProcess p;
    p.start(python(), arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << what.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return p.readAllStandardOutput();
}

/// Runs the tool; its standard output, or empty after a test failure naming its error output.
inline QByteArray runEzdxfTool(const QStringList& arguments) {
    return runPython(QStringList{ezdxfTool()} + arguments, "ezdxf_tool.py " + arguments.join(' '));
}

/// Writes the ezdxf fixture `name` into `folder` and returns its path.
inline QString makeEzdxfFixture(const QString& name, const QString& folder) {
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".dxf");
    runEzdxfTool({"make", name, path});
    return path;
}

/// ezdxf's description of a DXF file: "layers", model-space "entities", "skipped" kinds with their
/// counts, the number of "paperspace" entities and ezdxf's "audit_errors".
inline QJsonObject describeWithEzdxf(const QString& path) {
    return QJsonDocument::fromJson(runEzdxfTool({"describe", path})).object();
}

/// What ezdxf's audit of a DXF file finds, one line each, errors first: its code and message
/// ("202 Fixed invalid owner handle in DICTIONARY(#D)"). A file that other programs read as it is
/// gives none, not even a repair.
inline QStringList ezdxfAuditFindings(const QString& path) {
    const QByteArray out = runPython({"-c",
                                      "import sys, ezdxf\n"
                                      "auditor = ezdxf.readfile(sys.argv[1]).audit()\n"
                                      "for finding in auditor.errors + auditor.fixes:\n"
                                      "    print(finding.code, finding.message)\n",
                                      path},
                                     "ezdxf's audit of " + path);
    return QString::fromUtf8(out).split(u'\n', Qt::SkipEmptyParts);
}

inline QJsonValue describeColor(const plat::cad::Color& c) {
    switch (c.kind()) {
    case plat::cad::Color::Kind::ByLayer:
        return QStringLiteral("bylayer");
    case plat::cad::Color::Kind::ByBlock:
        return QStringLiteral("byblock");
    case plat::cad::Color::Kind::Index:
        return c.index();
    case plat::cad::Color::Kind::Rgb:
        return QStringLiteral("#%1").arg(c.rgb(), 6, 16, QLatin1Char('0'));
    }
    return {};
}

inline QJsonArray xyz(const plat::cad::Point3& p) {
    return {p.x, p.y, p.z};
}

/// The area and bounding box of a closed outline through the vertices (arcs followed closely).
inline std::pair<double, QJsonArray> areaAndBox(const std::vector<plat::cad::Vertex>& vertices) {
    const std::vector<QPointF> ring = plat::cad::tessellate(vertices, true, 0.25);
    double area = 0.0;
    double xmin = 1e300, ymin = 1e300, xmax = -1e300, ymax = -1e300;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        area += ring[i].x() * ring[i + 1].y() - ring[i + 1].x() * ring[i].y();
    for (const QPointF& p : ring) {
        xmin = std::min(xmin, p.x());
        ymin = std::min(ymin, p.y());
        xmax = std::max(xmax, p.x());
        ymax = std::max(ymax, p.y());
    }
    return {std::abs(area) / 2, QJsonArray{xmin, ymin, xmax, ymax}};
}

/// The drawing described as describeWithEzdxf() describes a file ("layers" and "entities").
inline QJsonObject describe(const plat::cad::Drawing& d) {
    using namespace plat::cad;
    QJsonArray layers;
    for (const Layer& l : d.layers())
        layers.append(QJsonObject{
            {"name", l.name}, {"frozen", l.frozen}, {"on", l.visible}, {"color", describeColor(l.color)}});
    QJsonArray entities;
    for (const Entity& e : d.entities()) {
        QJsonObject o{
            {"type", e.typeName()}, {"layer", d.layer(e.layer).name}, {"color", describeColor(e.color)}};
        if (const Point* p = e.point()) {
            o["position"] = xyz(p->position);
        } else if (const Line* l = e.line()) {
            o["start"] = xyz(l->start);
            o["end"] = xyz(l->end);
        } else if (const Circle* c = e.circle()) {
            o["center"] = xyz(c->center);
            o["radius"] = c->radius;
        } else if (const Arc* a = e.arc()) {
            o["center"] = xyz(a->center);
            o["radius"] = a->radius;
            // Angles compare modulo a full turn.
            const auto turn = [](double angle) {
                const double r = std::fmod(angle, 360.0);
                return r < 0 ? r + 360.0 : r;
            };
            o["start_angle"] = turn(a->startAngle);
            o["end_angle"] = turn(a->endAngle);
        } else if (const Polyline* p = e.polyline()) {
            o["closed"] = p->closed;
            QJsonArray vertices;
            for (const Vertex& v : p->vertices)
                vertices.append(QJsonArray{v.x, v.y, v.z, v.startWidth, v.endWidth, v.bulge});
            o["vertices"] = vertices;
        } else if (const Text* t = e.text()) {
            o["position"] = xyz(t->position);
            o["text"] = t->content;
            o["height"] = t->height;
            o["rotation"] = t->rotation;
            o["attachment"] = int(t->attachment);
            if (t->type == Text::Type::MText)
                o["width"] = t->width;
        } else if (const Hatch* h = e.hatch()) {
            o["pattern"] = h->patternName;
            o["solid"] = h->solid;
            QJsonArray loops;
            for (const HatchLoop& loop : h->loops) {
                QJsonArray vertices;
                for (const Vertex& v : loop.vertices)
                    vertices.append(QJsonArray{v.x, v.y, v.bulge});
                const auto [area, box] = areaAndBox(loop.vertices);
                loops.append(QJsonObject{
                    {"flags", loop.flags}, {"vertices", vertices}, {"area", area}, {"bbox", box}});
            }
            o["loops"] = loops;
            QJsonArray lines;
            for (const HatchPatternLine& l : h->patternLines) {
                QJsonArray dashes;
                for (double dash : l.dashes)
                    dashes.append(dash);
                lines.append(QJsonArray{l.angle, l.baseX, l.baseY, l.offsetX, l.offsetY, dashes});
            }
            o["pattern_lines"] = lines;
        }
        entities.append(o);
    }
    return QJsonObject{{"layers", layers}, {"entities", entities}};
}

/// Where `actual` differs from `expected`: objects compare on the keys `expected` has, arrays
/// element by element, numbers within 1e-9 relative (areas and boxes of flattened arcs within
/// 1e-3). One line per difference, naming its place.
inline QStringList differences(const QJsonValue& expected, const QJsonValue& actual,
                               const QString& where = {}, double tolerance = 1e-9) {
    if (expected.isDouble() && actual.isDouble()) {
        const double a = expected.toDouble(), b = actual.toDouble();
        if (std::abs(a - b) <= tolerance * std::max({1.0, std::abs(a), std::abs(b)}))
            return {};
        return {QStringLiteral("%1: expected %2, got %3").arg(where).arg(a, 0, 'g', 17).arg(b, 0, 'g', 17)};
    }
    if (expected.type() != actual.type())
        return {
            QStringLiteral("%1: expected %2, got %3")
                .arg(where,
                     QString::fromUtf8(QJsonDocument(QJsonArray{expected}).toJson(QJsonDocument::Compact)),
                     QString::fromUtf8(QJsonDocument(QJsonArray{actual}).toJson(QJsonDocument::Compact)))};
    QStringList out;
    if (expected.isObject()) {
        const QJsonObject e = expected.toObject(), a = actual.toObject();
        for (auto it = e.begin(); it != e.end(); ++it) {
            const QString place = where + QLatin1Char('.') + it.key();
            if (!a.contains(it.key())) {
                out << place + QStringLiteral(": missing");
                continue;
            }
            const double t =
                it.key() == QLatin1String("area") || it.key() == QLatin1String("bbox") ? 1e-3 : tolerance;
            out << differences(it.value(), a.value(it.key()), place, t);
        }
        return out;
    }
    if (expected.isArray()) {
        const QJsonArray e = expected.toArray(), a = actual.toArray();
        if (e.size() != a.size())
            out << QStringLiteral("%1: expected %2 elements, got %3").arg(where).arg(e.size()).arg(a.size());
        for (qsizetype i = 0; i < std::min(e.size(), a.size()); ++i)
            out << differences(e[i], a[i], QStringLiteral("%1[%2]").arg(where).arg(i), tolerance);
        return out;
    }
    if (expected != actual)
        out << QStringLiteral("%1: expected %2, got %3")
                   .arg(where, expected.toVariant().toString(), actual.toVariant().toString());
    return out;
}

} // namespace kelb::test::cad
