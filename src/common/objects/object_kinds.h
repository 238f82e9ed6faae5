// Every kind of schema object of the comparer's model and the container that lists them, for code
// that works with all of them (the container's lookups, the extractors, the parsers, the
// comparison steps); a kind's own header is enough where one kind is used. A new kind's header
// joins this list.
#pragma once

#include "src/common/dbcClasses.h"
#include "src/common/objects/TCltData.h"
#include "src/common/objects/TCnvData.h"
#include "src/common/objects/TCtrData.h"
#include "src/common/objects/TCustomObjs.h"
#include "src/common/objects/TDefData.h"
#include "src/common/objects/TDmnData.h"
#include "src/common/objects/TEvtData.h"
#include "src/common/objects/TExcData.h"
#include "src/common/objects/TFldData.h"
#include "src/common/objects/TGnrData.h"
#include "src/common/objects/TGntData.h"
#include "src/common/objects/TIdxData.h"
#include "src/common/objects/TMemberPrcData.h"
#include "src/common/objects/TOpcData.h"
#include "src/common/objects/TOprData.h"
#include "src/common/objects/TPblData.h"
#include "src/common/objects/TPkgData.h"
#include "src/common/objects/TPrcData.h"
#include "src/common/objects/TRolData.h"
#include "src/common/objects/TRulData.h"
#include "src/common/objects/TSchData.h"
#include "src/common/objects/TTblData.h"
#include "src/common/objects/TTrgData.h"
#include "src/common/objects/TUdfData.h"
#include "src/common/objects/TViwData.h"
