// Forward declarations of the schema comparer's classes, for headers that only refer to them.
#pragma once

namespace dravik {

// The model's base, the container, the structure component and the engine components' bases.
class TStatement;
class TDbObj;
class TDependObj;
class TCustomSQLExec;
class TCustomObjs;
class TObjs;
class TCustomDBStructure;
class TDBStructure;
class TCustomExtract;
class TCustomDBComparer;

// Options and messages.
class TConnectionOptions;
class TIBServerOptions;
class TIBCompareOptions;
class TIBDatabaseOptions;
class TScriptOptions;
class TMsgManager;
class TMsgData;

// The object kinds.
class TTblData;
class TFldData;
class TSchData;
class TPblData;
class TDmnData;
class TCnvData;
class TIdxData;
class TCtrData;
class TPrcData;
class TMemberPrcData;
class TOprData;
class TOpcData;
class TTrgData;
class TViwData;
class TGnrData;
class TExcData;
class TEvtData;
class TUdfData;
class TPkgData;
class TDefData;
class TCltData;
class TRulData;
class TRolData;
class TGntData;

} // namespace dravik
