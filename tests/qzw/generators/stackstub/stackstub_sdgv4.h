/*
 * Stand-in declarations of the V4 stack's safety data groups, as gen_sdg.c filled from the
 * stack's template uses them. Included by stackstub_sdg.h with STACKSTUB_V4.
 */
#ifndef STACKSTUB_SDGV4_H
#define STACKSTUB_SDGV4_H 1

/* protocol variant of a safe PGN */
typedef enum {
    SDG_TYPE_0,
    SDG_TYPE_1,
    SDG_TYPE_2,
    SDG_FUSA_PROFILE_1
} SDG_TYPE_T;

/* state of one received safe PGN from one source address */
typedef struct {
    UNSIGNED8 srcAddr;
    UNSIGNED8 sequence;
    UNSIGNED32 timeStamp;
} SDG_REC_T;

/* configuration of one receive PGN: PGN with priority, cycle time, inhibit time, variant and
 * data bytes */
typedef struct {
    UNSIGNED32 pgn;
    UNSIGNED32 cycleTime;
    UNSIGNED32 inhibitTime;
    SDG_TYPE_T type;
    UNSIGNED16 dataLen;
} SDG_REC_CONFIG_T;

/* state of one transmitted safe PGN */
typedef struct {
    UNSIGNED8 sequence;
    UNSIGNED32 timeStamp;
} SDG_TR_T;

/* configuration of one transmit PGN: PGN with priority, cycle time and variant */
typedef struct {
    UNSIGNED32 pgn;
    UNSIGNED32 cycleTime;
    SDG_TYPE_T type;
} SDG_TR_CONFIG_T;

/* called by the stack, written from the template */
#ifdef STACKSTUB_MULTI_LINE
RET_T genSdgTransmitMapping(UNSIGNED8 canLine, UNSIGNED16 sdgNr, UNSIGNED8 pData[], UNSIGNED8 *pPgLen);
RET_T genSdgReceiveMapping(UNSIGNED8 canLine, UNSIGNED16 sdgNr, const UNSIGNED8 pBuffer[]);
#else
RET_T genSdgTransmitMapping(UNSIGNED16 sdgNr, UNSIGNED8 pData[], UNSIGNED8 *pPgLen);
RET_T genSdgReceiveMapping(UNSIGNED16 sdgNr, const UNSIGNED8 pBuffer[]);
#endif

#endif /* STACKSTUB_SDGV4_H */
