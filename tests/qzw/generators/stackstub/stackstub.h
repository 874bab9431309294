/*
 * Minimal stand-in for the embedded stack's declarations, enough to compile the generated
 * configuration header and initialisation texts in a test. Only what the generated files
 * use is declared here, and as strictly as the stack declares it: members and list sizes
 * follow the macros of the generated gen_define.h, which therefore comes first.
 */
#ifndef STACKSTUB_H
#define STACKSTUB_H 1

#include <stddef.h>
/* the stack headers bring memcpy along, which the string default function uses */
#include <string.h>

/* the stack is C: a C++ translation unit (gen_objdict.cpp) links against it */
#ifdef __cplusplus
extern "C" {
#endif

typedef unsigned char UNSIGNED8;
typedef unsigned short UNSIGNED16;
typedef unsigned long UNSIGNED32;
typedef UNSIGNED8 BOOL_T;

#define CO_TRUE 1u
#define CO_FALSE 0u

/* timer tick of the stack in microseconds, unless the hardware settings name one */
#ifndef CO_TIMER_INTERVAL
#define CO_TIMER_INTERVAL 1000u
#endif

/* application function that returns the node-id of a line */
typedef UNSIGNED8 (*CO_NODE_ID_FCT_T)(void);

/* protocol types of a line, classic and V4 names */
#define MP_PROT_TYPE_UNKNOWN 0x00u
#define MP_PROT_TYPE_CANOPEN 0x01u
#define MP_PROT_TYPE_J1939 0x02u
#define MP_PROT_TYPE_RAWCAN 0x04u
#define MP_PROT_TYPE_UDS 0x08u
#define CORE_PROT_TYPE_UNKNOWN MP_PROT_TYPE_UNKNOWN
#define CORE_PROT_TYPE_CANOPEN MP_PROT_TYPE_CANOPEN
#define CORE_PROT_TYPE_J1939 MP_PROT_TYPE_J1939
#define CORE_PROT_TYPE_RAWCAN MP_PROT_TYPE_RAWCAN
#define CORE_PROT_TYPE_UDS MP_PROT_TYPE_UDS

/* Per-line lists hold one entry per line of the device, as gen_define.h counts them, one
 * without a count: a list longer than the lines does not compile. */
#if defined(CO_MULTI_LINE_CNT)
#define STACKSTUB_MAX_LINES CO_MULTI_LINE_CNT
#elif defined(CAN_MULTI_LINE_CNT)
#define STACKSTUB_MAX_LINES CAN_MULTI_LINE_CNT
#else
#define STACKSTUB_MAX_LINES 1
#endif

/* common initialisation values, one entry per line in each list; a CAN FD device (gen_define.h
 * switches CAN FD on) adds its FD modes */
typedef struct {
    UNSIGNED8 version;
    UNSIGNED16 recBufferCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 trBufferCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 cobCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 protocolType[STACKSTUB_MAX_LINES];
#ifdef ISOTP_CLIENT_COUNTS
    UNSIGNED8 isoTpClientCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 isoTpServerCnt[STACKSTUB_MAX_LINES];
#endif
#if defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED)
    BOOL_T fdMode[STACKSTUB_MAX_LINES];
#endif
} CO_COMMON_INIT_VAL_T;

typedef CO_COMMON_INIT_VAL_T CORE_COMMON_INIT_VAL_T;

/* declarations used by gen_objdict.c */
#include "stackstub_objdict.h"
/* declarations used by gen_pgn.c */
#include "stackstub_j1939.h"
/* declarations used by gen_srdo.c */
#include "stackstub_srdo.h"
/* declarations used by gen_sdg.c */
#include "stackstub_sdg.h"
/* declarations used by gen_mp.c and gen_rawcan.c */
#include "stackstub_mp.h"

#ifdef __cplusplus
}
#endif

#endif /* STACKSTUB_H */
