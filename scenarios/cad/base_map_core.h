// A scenario's CAD base map without widgets: the stored bytes and their description kept together
// in the project database, the preview cache's file name, and reading the bytes as a drawing.
#pragma once

#include "platform/cad/dxf_reader.h"
#include "scenarios/scenarios_core.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

namespace plat {
class Feedback;
}

namespace plat::db {
class Database;
class Query;
} // namespace plat::db

namespace kelb::base_map {

// ---------------------------------------------------------------------------------------------
// Titles, filters and messages, verbatim

inline constexpr char kLoadTitle[] = "Import from DXF / DWG";
inline constexpr char kSaveTitle[] = "Save Map to CAD DWG/DXF";
/// The load and save dialogs' filter (the export's, see scenario_drawing::kCadFileFilter).
inline constexpr char kMapFileFilter[] =
    "DXF/DWG files (*.dxf *.dwg);;DXF files (*.dxf);;dwg files (*.dwg);;All Files (*.*)";
inline constexpr char kMsgOverwrite[] =
    "Loading a new file will overwrite the existing file. This action can not be undone. Proceed?";
inline constexpr char kMsgImportError[] = "Error in importing the CAD file to the database: ";
inline constexpr char kMsgZeroSize[] = "The DXF/DWG file size is zero. Can not load selected CAD file.";
inline constexpr char kMsgLoadError[] = "Error loading the DXF/DWG file: ";
inline constexpr char kMsgDelete[] = "This procedure will delete the map in the current scenario with all "
                                     "associated information. \r\n\r\nThis action can not be undone. "
                                     "Continue?";
inline constexpr char kMsgRangeCheck[] = "Range check error";
inline constexpr char kMsgNoStoredMap[] =
    "The current scenario has no stored map, so there is nothing to save. No file was written.";
/// The first line of the note that a shown drawing lacks some of the file's content; the
/// reader's warnings follow, one a line.
inline constexpr char kMsgLeftOut[] = "The map is shown without some of the file's content:";

/// The largest file a map can be: its size is kept in a 32-bit column.
inline constexpr qint64 kMaxMapSize = 2147483647;

// ---------------------------------------------------------------------------------------------
// Description of the stored map

/// The map columns of a scenario row (NULLs as 0 and empty texts).
struct MapMetadata {
    qint64 size = 0;
    QString fileName;  ///< with its extension, no folder
    QString extension; ///< with its dot, in the case the file had
    QString description;
    QDateTime loaded; ///< invalid when none
    int status = 0;   ///< 1 after a load, 0 after a delete
};
/// Reads them from the current row of a SCENARIOS dataset (QSC); all empty without a row.
MapMetadata mapMetadata(plat::db::Query& scenario);

/// The extension with every character other than letters, digits, "_" and "-" after the dot
/// removed, so a value from the database never leads a path out of its folder.
QString safeExtension(const QString& extension);
/// The file part of a stored name (no folder, no ".." component), for proposing it in a dialog.
QString safeFileName(const QString& fileName);

/// The preview cache of a stored map in `tempDir`: "tmp-" + the load time as "yyyymmddhhnnss" +
/// "-" + size + "-" + scenario key + extension (safeExtension). A new load changes the name, so
/// the file always holds the bytes of the map it is named after.
QString previewFileName(const QString& tempDir, const QDateTime& loaded, qint64 size, int scenarioId,
                        const QString& extension);

/// Whether a map file is read as DXF: its extension, lower-cased, is ".dxf" (any other is taken
/// for DWG, as the Windows program does).
bool isDxfName(const QString& fileName);

/// Refuses a map file of `size` bytes that is read as DXF (isDxfName) and is larger than the DXF
/// reader takes, before anything of it is read; a DWG file is stored unread and passes.
/// \throws plat::Error as plat::cad::checkDxfFileSize() does.
void checkMapFileSize(const QString& fileName, qint64 size);

/// The map's bytes as a drawing, by the extension of `fileName`: DXF through the DXF reader,
/// anything else refused as DWG.
/// \throws plat::cad::UnsupportedFormatError (with plat::cad::dwgReadNotSupportedMessage() for a
/// DWG name), plat::FormatError for bytes that are no readable DXF, plat::Abort when cancelled.
/// \note May run off the GUI thread (the DXF reader serialises its reads).
plat::cad::DxfReadResult readMapDrawing(const QByteArray& bytes, const QString& fileName,
                                        plat::Feedback* feedback = nullptr);

/// The same for a map file (the preview cache), which is read without keeping its bytes.
/// \throws as readMapDrawing(); plat::IoError when the file cannot be read.
plat::cad::DxfReadResult readMapDrawingFile(const QString& path, plat::Feedback* feedback = nullptr);

// ---------------------------------------------------------------------------------------------
// The stored map. Each write is one transaction: everything or nothing is stored.

/// Stores `bytes` unchanged as the scenario's map together with its description: leaves the
/// scenario one SCENARIO_MAPS row (Fix_maps_table), puts the bytes in it and sets the size, the
/// file name and extension of `fileName` (no folder), status 1 and the load time `loaded`.
/// \throws plat::Error "Range check error" for more than kMaxMapSize bytes (nothing is written);
/// plat::db::ConcurrentChangeError when the scenario was deleted meanwhile; plat::DbError.
void storeMap(plat::db::Database& db, const scenario_editor::RecordRef& scenario, const QByteArray& bytes,
              const QString& fileName, const QDateTime& loaded);

/// The bytes of the scenario's stored map (its first SCENARIO_MAPS row, as the editor's QSM
/// shows it), read in a snapshot of their own; nothing when there is no row or no data.
/// \throws plat::DbError.
std::optional<QByteArray> readStoredMap(plat::db::Database& db, int scenarioId);

/// Removes the scenario's map and its description: the SCENARIO_MAPS row stays (one, by
/// Fix_maps_table) with no data, the map columns become NULL and the status 0.
/// \throws plat::db::ConcurrentChangeError when the scenario was deleted meanwhile; plat::DbError.
void deleteMap(plat::db::Database& db, const scenario_editor::RecordRef& scenario);

} // namespace kelb::base_map
