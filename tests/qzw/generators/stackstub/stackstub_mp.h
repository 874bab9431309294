/*
 * Stand-in declarations of the multi-protocol and raw CAN modules, as gen_mp.c and
 * gen_rawcan.c use them. Included by stackstub.h.
 */
#ifndef STACKSTUB_MP_H
#define STACKSTUB_MP_H 1

/* protocol type of a line (the MP_PROT_TYPE_ bits) */
typedef UNSIGNED8 MP_PROTOCOL_TYPE_T;

/* one transmitted raw CAN identifier */
typedef struct {
    UNSIGNED32 canId;
    const CORE_MAPPING_T *pMapping;
    UNSIGNED16 cycleTime;
    UNSIGNED16 inhibitTime;
    UNSIGNED16 mapCnt;
} RAWCAN_TR_CONFIG_T;

/* one received raw CAN identifier */
typedef struct {
    UNSIGNED32 canId;
    UNSIGNED32 ignoreMask;
    const CORE_MAPPING_T *pMapping;
    UNSIGNED16 mapCnt;
} RAWCAN_REC_CONFIG_T;

/* the raw CAN identifiers of one line */
typedef struct {
    RAWCAN_TR_CONFIG_T *pTrConfig;
    UNSIGNED16 trCnt;
    RAWCAN_REC_CONFIG_T *pRecConfig;
    UNSIGNED16 recCnt;
} RAWCAN_CONFIG_T;

/* the raw CAN module's service values: the old init structure carries the buffer counts */
typedef struct {
    UNSIGNED8 version;
#ifndef STACKSTUB_NEW_INIT_STRUCTURE
    UNSIGNED16 recBufferCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 trBufferCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 cobCnt[STACKSTUB_MAX_LINES];
#endif
    UNSIGNED16 recCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 trCnt[STACKSTUB_MAX_LINES];
} RAWCAN_SERVICE_INIT_VAL_T;

#define RET_SERVICE_NOT_INITIALIZED 5

RET_T rawcanStackInit_common(const RAWCAN_SERVICE_INIT_VAL_T *pInitVals);
#ifdef STACKSTUB_MULTI_LINE
RET_T rawcanStackInit_line(UNSIGNED8 canLine, const RAWCAN_CONFIG_T *pConfig);
#else
RET_T rawcanStackInit_line(const RAWCAN_CONFIG_T *pConfig);
#endif
/* CANopen object access of a J1939 device with CiA 510 SDO server */
void icoOdAccessVarInit(void);

#ifdef STACKSTUB_V4
#include "stackstub_mpv4.h"
#endif

#endif /* STACKSTUB_MP_H */
