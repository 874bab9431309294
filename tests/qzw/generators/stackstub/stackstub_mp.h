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

#endif /* STACKSTUB_MP_H */
