/*
 * Stand-in declarations for gen_sdg.c: J1939 safety data group records and the functions the
 * stack offers the SDG code. Included by stackstub.h after the SRDO declarations (which hold
 * the line parameter of the multi-line stack).
 */
#ifndef STACKSTUB_SDG_H
#define STACKSTUB_SDG_H 1

#ifndef RET_IDX_NOT_FOUND
# define RET_IDX_NOT_FOUND 26
#endif

/* null address: a receive record not yet taken by a source */
#define J1939_ADDR_NOT_VALID 0xfeu

/* source addresses per receive PGN, unless gen_define.h says otherwise */
#ifndef J1939_SDG_REC_ADDR_CNT
# define J1939_SDG_REC_ADDR_CNT 1u
#endif

#ifdef STACKSTUB_V4
/* the records and functions of the V4 stack */
#include "stackstub_sdgv4.h"
#else
/* state of one received safe PGN from one source address */
typedef struct {
    UNSIGNED8 srcAddr;
    UNSIGNED8 sequence;
    UNSIGNED32 timeStamp;
} SDG_REC_T;

/* configuration of one receive PGN: PGN with priority, cycle time, timeout */
typedef struct {
    UNSIGNED32 pgn;
    UNSIGNED32 cycleTime;
    UNSIGNED32 timeOut;
} SDG_REC_CONFIG_T;

/* called by the stack, written by the generator */
#ifdef CO_MULTI_LINE
RET_T genSdgGetTxPgn(CO_LINE_TYPE CO_LINE, UNSIGNED16 sdgNbr, UNSIGNED32 *pPgn);
RET_T genSdgGetTxSct(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn, UNSIGNED32 *pSct);
RET_T genSdgTransmitMapping(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
RET_T genSdgReceiveMapping(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
/* application indication before a safe PGN is sent */
void sdgProducerIndication(CO_LINE_TYPE CO_LINE, UNSIGNED32 pgn);
#else
RET_T genSdgGetTxPgn(UNSIGNED16 sdgNbr, UNSIGNED32 *pPgn);
RET_T genSdgGetTxSct(UNSIGNED32 pgn, UNSIGNED32 *pSct);
RET_T genSdgTransmitMapping(UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
RET_T genSdgReceiveMapping(UNSIGNED32 pgn, UNSIGNED8 pBuffer[]);
void sdgProducerIndication(UNSIGNED32 pgn);
#endif

#endif /* STACKSTUB_V4 */

#endif /* STACKSTUB_SDG_H */
