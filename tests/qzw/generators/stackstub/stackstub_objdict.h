/*
 * Stand-in declarations for gen_objdict.c: data types, table records, description and
 * attribute constants and the PDO initialisation calls. Included by stackstub.h.
 * Define STACKSTUB_MULTI_LINE for the multi-line form of the stack calls and STACKSTUB_V4
 * for the V4 stack (CORE_ names, data specification column).
 */
#ifndef STACKSTUB_OBJDICT_H
#define STACKSTUB_OBJDICT_H 1

typedef signed char INTEGER8;
typedef short INTEGER16;
typedef long INTEGER32;
typedef float REAL32;
typedef struct { UNSIGNED8 b[3]; } UNSIGNED24;
typedef struct { UNSIGNED8 b[5]; } UNSIGNED40;
typedef struct { UNSIGNED8 b[6]; } UNSIGNED48;
typedef struct { UNSIGNED8 b[7]; } UNSIGNED56;
typedef struct { UNSIGNED8 val[8]; } UNSIGNED64;
typedef struct { UNSIGNED8 b[3]; } INTEGER24;
/* wide signed and real signals of J1939 and raw CAN */
typedef struct { UNSIGNED8 b[5]; } INTEGER40;
typedef struct { UNSIGNED8 b[6]; } INTEGER48;
typedef struct { UNSIGNED8 b[7]; } INTEGER56;
typedef struct { UNSIGNED8 val[8]; } INTEGER64;
typedef double REAL64;

/* extended values, most significant byte first */
#define U24_SET(b2, b1, b0) { { (b0), (b1), (b2) } }
#define I24_SET(b2, b1, b0) { { (b0), (b1), (b2) } }
#define U40_SET(b4, b3, b2, b1, b0) { { (b0), (b1), (b2), (b3), (b4) } }
#define U48_SET(b5, b4, b3, b2, b1, b0) { { (b0), (b1), (b2), (b3), (b4), (b5) } }
#define U64_SET(b7, b6, b5, b4, b3, b2, b1, b0) { { (b0), (b1), (b2), (b3), (b4), (b5), (b6), (b7) } }

#define STACKSTUB_MAX_UTF8_LEN 256
typedef char *VIS_STRING;
typedef UNSIGNED8 OCTET_STRING;
typedef UNSIGNED8 UTF8_STRING[STACKSTUB_MAX_UTF8_LEN];
typedef UNSIGNED8 *CO_DOMAIN_PTR;

#ifndef RET_OK
typedef int RET_T;
#define RET_OK 0
#endif

/* data-type classes and object types of the tables */
#include "stackstub_dtypes.h"

/* object dictionary assignment and descriptions */
typedef struct {
    UNSIGNED16 index;
    UNSIGNED8 numberOfSubs;
    UNSIGNED8 highestSub;
    const CO_ODTYPE_T *odType;
    UNSIGNED16 odDescIdx;
} CO_OD_ASSIGN_T;

#ifndef STACKSTUB_V4
typedef struct {
    UNSIGNED8 subIndex;
    const CO_DTYPE_T *dType;
    UNSIGNED16 tableIdx;
    UNSIGNED16 attr;
    UNSIGNED16 defValIdx;
#ifdef CO_CONFIG_LIMIT_CHECK
    /* present only with limit checking, so a description table that does not match
     * gen_define.h has surplus initialisers */
    UNSIGNED16 limitMinIdx;
    UNSIGNED16 limitMaxIdx;
#endif
} CO_OBJECT_DESC_T;

#else
typedef struct {
    UNSIGNED8 subIndex;
    const CORE_DTYPE_T *dType;
    const CO_DSPEC_T *dSpec;
    UNSIGNED16 tableIdx;
    UNSIGNED16 attr;
    UNSIGNED16 defValIdx;
#ifdef CO_CONFIG_LIMIT_CHECK
    UNSIGNED16 limitMinIdx;
    UNSIGNED16 limitMaxIdx;
#endif
} CO_OBJECT_DESC_T;
#endif


#define CO_ATTR_READ 0x0001u
#define CO_ATTR_WRITE 0x0002u
#define CO_ATTR_NUM 0x0004u
#define CO_ATTR_MAP_TR 0x0008u
#define CO_ATTR_MAP_REC 0x0010u
#define CO_ATTR_DEFVAL 0x0020u
#define CO_ATTR_LIMIT 0x0040u
#define CO_ATTR_STORE 0x0080u
#define CO_ATTR_COMPACT 0x0100u
#define CO_ATTR_DYNOD 0x0200u

/* all OD arrays for the stack */
typedef struct {
    const UNSIGNED8 *constU8;
    const UNSIGNED16 *constU16;
    const UNSIGNED32 *constU32;
    const REAL32 *constR32;
#ifdef CO_EXTENDED_DATA_TYPES
    const UNSIGNED24 *constU24;
    const UNSIGNED40 *constU40;
    const UNSIGNED48 *constU48;
    const UNSIGNED64 *constU64;
#endif
    UNSIGNED8 *u8;
    UNSIGNED16 *u16;
    UNSIGNED32 *u32;
    REAL32 *r32;
#ifdef CO_EXTENDED_DATA_TYPES
    UNSIGNED24 *u24;
    UNSIGNED40 *u40;
    UNSIGNED48 *u48;
    UNSIGNED64 *u64;
#endif
    const INTEGER8 *constI8;
    const INTEGER16 *constI16;
    const INTEGER32 *constI32;
    INTEGER8 *i8;
    INTEGER16 *i16;
    INTEGER32 *i32;
    UNSIGNED8 *const *ptrU8;
    UNSIGNED16 *const *ptrU16;
    UNSIGNED32 *const *ptrU32;
#ifdef CO_EXTENDED_DATA_TYPES
    UNSIGNED24 *const *ptrU24;
    UNSIGNED40 *const *ptrU40;
    UNSIGNED48 *const *ptrU48;
    UNSIGNED64 *const *ptrU64;
#endif
    INTEGER8 *const *ptrI8;
    INTEGER16 *const *ptrI16;
    INTEGER32 *const *ptrI32;
    REAL32 *const *ptrR32;
    const VIS_STRING *constVisString;
    const UNSIGNED32 *constVisStringLen;
    VIS_STRING *visString;
    UNSIGNED32 *visStringLen;
    UNSIGNED32 *visStringActLen;
#ifdef CO_UTF8_DATA_TYPE
    const UTF8_STRING *constUtf8String;
    const UNSIGNED32 *constUtf8StringLen;
    VIS_STRING *utf8String;
    UNSIGNED32 *utf8StringLen;
    UNSIGNED32 *utf8StringActLen;
#endif
    OCTET_STRING **octetString;
    UNSIGNED32 *octetStringLen;
    UNSIGNED32 *octetStringActLen;
    CO_DOMAIN_PTR *domain;
    UNSIGNED32 *domainLen;
    UNSIGNED32 *domainActLen;
} CO_OD_DATA_VARIABLES_T;

/* static PDO mapping tables, as long as the longest mapping of the device (gen_define.h);
 * a device whose mappings are all empty gets no count and keeps a table of one */
#ifdef CO_MAX_MAP_ENTRIES
#define STACKSTUB_MAP_ENTRIES CO_MAX_MAP_ENTRIES
#else
#define STACKSTUB_MAP_ENTRIES 1
#endif
/* an entry says whether its value is numeric; the V4 stack names its data type instead */
typedef struct {
    const void *pVar;
    UNSIGNED8 len;
#ifndef STACKSTUB_V4
    BOOL_T numeric;
#else
    const CORE_DTYPE_T *dType;
#endif
    UNSIGNED32 val;
} PDO_TR_MAP_ENTRY_T;
typedef struct {
    UNSIGNED8 mapCnt;
    PDO_TR_MAP_ENTRY_T mapEntry[STACKSTUB_MAP_ENTRIES];
} PDO_TR_MAP_TABLE_T;
typedef struct {
    const void *pVar;
    UNSIGNED8 len;
#ifndef STACKSTUB_V4
    BOOL_T numeric;
#else
    const CORE_DTYPE_T *dType;
#endif
    UNSIGNED32 val;
#ifdef CO_NETWORK_ROUTING_CNT
    UNSIGNED16 route[STACKSTUB_MAX_LINES]; /* routed form only: one entry per line */
#endif
} PDO_REC_MAP_ENTRY_T;
typedef struct {
    UNSIGNED8 mapCnt;
    PDO_REC_MAP_ENTRY_T mapEntry[STACKSTUB_MAP_ENTRIES];
} PDO_REC_MAP_TABLE_T;

#ifdef STACKSTUB_MULTI_LINE
RET_T coPdoTransmitInit(UNSIGNED8 canLine, UNSIGNED16 pdoNr, UNSIGNED8 transType, UNSIGNED16 inhibit,
    UNSIGNED16 eventTime, UNSIGNED8 syncStartVal, const PDO_TR_MAP_TABLE_T *mapTable);
RET_T coPdoReceiveInit(UNSIGNED8 canLine, UNSIGNED16 pdoNr, UNSIGNED8 transType, UNSIGNED16 inhibit,
    UNSIGNED16 eventTime, const PDO_REC_MAP_TABLE_T *mapTable);
#else
RET_T coPdoTransmitInit(UNSIGNED16 pdoNr, UNSIGNED8 transType, UNSIGNED16 inhibit, UNSIGNED16 eventTime,
    UNSIGNED8 syncStartVal, const PDO_TR_MAP_TABLE_T *mapTable);
RET_T coPdoReceiveInit(UNSIGNED16 pdoNr, UNSIGNED8 transType, UNSIGNED16 inhibit, UNSIGNED16 eventTime,
    const PDO_REC_MAP_TABLE_T *mapTable);
#endif

/* stack initialisation */
#define RET_INVALID_PARAMETER 3
typedef struct { UNSIGNED8 master; } CO_INIT_OPTION_T;

/* indication function types, as gen_indication.h declares the functions */
#include "stackstub_indication.h"

/*
 * Service initialisation values, one entry per line in each list. The version member comes
 * with the new init structure (STACKSTUB_NEW_INIT_STRUCTURE); without it a CAN FD device
 * (gen_define.h switches CAN FD on) keeps its FD modes here.
 */
typedef struct {
#ifdef STACKSTUB_NEW_INIT_STRUCTURE
    UNSIGNED8 version;
#endif
    UNSIGNED16 objectCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 txPdoCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 rxPdoCnt[STACKSTUB_MAX_LINES];
#ifdef CO_SRDO_SUPPORTED
    UNSIGNED16 srdoCnt[STACKSTUB_MAX_LINES];
#endif
    UNSIGNED8 ssdoCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 csdoCnt[STACKSTUB_MAX_LINES];
#if defined(STACKSTUB_V4) && defined(CO_USDO_SERVER_MAX_CONN_CNT)
    UNSIGNED8 usdoServerCnt[STACKSTUB_MAX_LINES];
#endif
#if defined(STACKSTUB_V4) && defined(CO_USDO_CLIENT_MAX_CONN_CNT)
    UNSIGNED8 usdoClientCnt[STACKSTUB_MAX_LINES];
#endif
    UNSIGNED8 errCtrlCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 errHistCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 actErrHistCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 emcyConsCnt[STACKSTUB_MAX_LINES];
#ifdef CO_NETWORK_ROUTING_CNT
    UNSIGNED8 routingCnt[STACKSTUB_MAX_LINES];
#endif
    UNSIGNED8 assignCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 guardingCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 nodeId[STACKSTUB_MAX_LINES];
    CO_NODE_ID_FCT_T nodeIdFct[STACKSTUB_MAX_LINES];
#if !defined(STACKSTUB_NEW_INIT_STRUCTURE) && (defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED))
    BOOL_T fdMode[STACKSTUB_MAX_LINES];
#endif
} CO_SERVICE_INIT_VAL_T;

RET_T commonStackInit(CO_COMMON_INIT_VAL_T *pInitVals);
RET_T coCanOpenStackVarInit(CO_SERVICE_INIT_VAL_T *pInitVals);
RET_T coEventRegister_LOAD_PARA(CO_EVENT_STORE_T pFunction);

#ifdef STACKSTUB_MULTI_LINE
void coOdInitOdPtr(UNSIGNED8 canLine, const CO_OD_ASSIGN_T *pOdAssign, UNSIGNED16 assignCnt,
    const CO_OBJECT_DESC_T *pObjDesc, UNSIGNED16 descCnt, const void *pEventPtr,
    const CO_OD_DATA_VARIABLES_T *pOdVarPointers);
#else
void coOdInitOdPtr(const CO_OD_ASSIGN_T *pOdAssign, UNSIGNED16 assignCnt,
    const CO_OBJECT_DESC_T *pObjDesc, UNSIGNED16 descCnt, const void *pEventPtr,
    const CO_OD_DATA_VARIABLES_T *pOdVarPointers);
RET_T coErrorCtrlInit(UNSIGNED16 hbTime, UNSIGNED8 hbConsCnt);
RET_T coEmcyProducerInit(void);
RET_T coSyncInit(UNSIGNED32 cobId);
RET_T coEmcyConsumerInit(UNSIGNED8 emcyConsCnt);
RET_T coTimeInit(BOOL_T producer, BOOL_T consumer);
RET_T coSrdInit(void);
RET_T coGfcInit(BOOL_T producer, BOOL_T consumer);
RET_T coSrdoInit(UNSIGNED16 srdoNr);
RET_T isoTpInit(void);
void coIdNegoInit(void);
RET_T coGuardingInit(void);
void coLedInit(void);
RET_T coSdoServerInit(UNSIGNED8 sdoNr);
RET_T coUsdoServerInit(void);
RET_T coSdoClientInit(UNSIGNED8 sdoNr);
RET_T coUsdoClientInit(void);
RET_T coLssMasterInit(void);
RET_T coLssInit(void);
RET_T coNmtInit(UNSIGNED8 master);
#endif

/* object dictionary access of the COB-ID overwrite function */
#ifdef STACKSTUB_MULTI_LINE
UNSIGNED8 coNmtGetNodeId(UNSIGNED8 canLine);
RET_T coOdGetDefaultVal_u32(UNSIGNED8 canLine, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 *pValue);
RET_T coOdSetCobid(UNSIGNED8 canLine, UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 cobId);
#else
UNSIGNED8 coNmtGetNodeId(void);
RET_T coOdGetDefaultVal_u32(UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 *pValue);
RET_T coOdSetCobid(UNSIGNED16 index, UNSIGNED8 subIndex, UNSIGNED32 cobId);
#endif

#ifdef STACKSTUB_V4
/* V4 stack: further results, the lines of a multi-line device and its service calls */
#define RET_PARAMETER_INVALID 4
#ifndef CAN_LINE_ARRAY_DECL
#define CAN_LINE_ARRAY_DECL STACKSTUB_MAX_LINES
#endif
#ifndef CAN_MULTI_LINE_CNT
#define CAN_MULTI_LINE_CNT 2u
#endif
RET_T coreStackInit(CORE_COMMON_INIT_VAL_T *pInitVals);
#ifdef STACKSTUB_MULTI_LINE
/* the generated start function of the lines' common part, as the stack's header declares it */
#if defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED)
RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction, BOOL_T *pModes);
#else
RET_T coCanOpenStackInit_common(CO_EVENT_STORE_T pLoadFunction);
#endif
#endif
#endif /* STACKSTUB_V4 */

#ifdef STACKSTUB_MULTI_LINE
/* service calls of a multi-line device, both stacks */
typedef UNSIGNED8 CO_LINE_TYPE;
typedef UNSIGNED8 CAN_LINE_TYPE;
RET_T coSdoServerInit(UNSIGNED8 canLine, UNSIGNED8 sdoNr);
RET_T coUsdoServerInit(UNSIGNED8 canLine);
RET_T coUsdoClientInit(UNSIGNED8 canLine);
RET_T coSdoClientInit(UNSIGNED8 canLine, UNSIGNED8 sdoNr);
RET_T coErrorCtrlInit(UNSIGNED8 canLine, UNSIGNED16 hbTime, UNSIGNED8 hbConsCnt);
RET_T coEmcyProducerInit(UNSIGNED8 canLine);
RET_T coSyncInit(UNSIGNED8 canLine, UNSIGNED32 cobId);
RET_T coEmcyConsumerInit(UNSIGNED8 canLine, UNSIGNED8 emcyConsCnt);
RET_T coTimeInit(UNSIGNED8 canLine, BOOL_T producer, BOOL_T consumer);
RET_T coSrdInit(UNSIGNED8 canLine);
RET_T isoTpInit(UNSIGNED8 canLine);
void coIdNegoInit(UNSIGNED8 canLine);
RET_T coGuardingInit(UNSIGNED8 canLine);
RET_T coGfcInit(UNSIGNED8 canLine, BOOL_T producer, BOOL_T consumer);
RET_T coSrdoInit(UNSIGNED8 canLine, UNSIGNED16 srdoNr);
void coLedInit(UNSIGNED8 canLine);
RET_T coLssMasterInit(UNSIGNED8 canLine);
RET_T coLssInit(UNSIGNED8 canLine);
RET_T coNmtInit(UNSIGNED8 canLine, UNSIGNED8 master);
RET_T coPdoNetworkRouting(void);
#endif

/* UDS server and client */
#include "stackstub_uds.h"

#endif /* STACKSTUB_OBJDICT_H */
