/*
 * Stand-in declarations of the V4 stack's safety data groups, as gen_sdg.c filled from the
 * stack's template uses them. Included by stackstub_sdg.h with STACKSTUB_V4.
 */
#ifndef STACKSTUB_SDGV4_H
#define STACKSTUB_SDGV4_H 1

/* protocol variant of a safe PGN, of a type of its own so that it cannot trade places with the
 * times or the data length beside it */
typedef struct { UNSIGNED8 code; } SDG_TYPE_T;
extern const SDG_TYPE_T stackstubSdgTypes[];
#define SDG_TYPE_0 (&stackstubSdgTypes[0])
#define SDG_TYPE_1 (&stackstubSdgTypes[1])
#define SDG_TYPE_2 (&stackstubSdgTypes[2])
#define SDG_FUSA_PROFILE_1 (&stackstubSdgTypes[3])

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
    const SDG_TYPE_T *type;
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
    const SDG_TYPE_T *type;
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
