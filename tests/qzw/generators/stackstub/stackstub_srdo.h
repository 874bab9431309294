/*
 * Stand-in declarations for gen_srdo.c: NMT states, return values, SRDO data and OD entry
 * records and the functions the stack offers the SRDO code. Included by stackstub.h after the
 * object dictionary declarations. The multi-line form follows CO_MULTI_LINE of gen_define.h,
 * which every generated source includes before the stack headers.
 */
#ifndef STACKSTUB_SRDO_H
#define STACKSTUB_SRDO_H 1

#ifndef CO_CONST
# define CO_CONST const
#endif

/* return values; both stack generations' names, each defined once */
#ifndef RET_INVALID_PARAMETER
# define RET_INVALID_PARAMETER 21
#endif
#ifndef RET_PARAMETER_INVALID
# define RET_PARAMETER_INVALID 22
#endif
#ifndef RET_INVALID_NMT_STATE
# define RET_INVALID_NMT_STATE 23
#endif
#ifndef RET_MAP_ERROR
# define RET_MAP_ERROR 24
#endif
#ifndef RET_CO_MAP_ERROR
# define RET_CO_MAP_ERROR 25
#endif

/* CO_NMT_STATE_T comes with the indication declarations */

/* the line parameter of the multi-line stack's functions */
#ifdef CO_MULTI_LINE
typedef UNSIGNED8 CO_LINE_TYPE;
# define CO_LINE canLine
# define CO_LINE_ARRAY_DECL CO_MULTI_LINE_CNT
#endif

/* validity of received SRDO data */
typedef enum {
    CO_SRDO_DATA_UNKNOWN,
    CO_SRDO_DATA_VALID,
    CO_SRDO_DATA_INVALID
} CO_SRDO_DATA_STATE_T;

/* configuration and state of one SRDO */
typedef struct {
    UNSIGNED8 direction;
    UNSIGNED16 refreshTime;
    UNSIGNED8 srvt;
    UNSIGNED8 transType;
    UNSIGNED32 cobId1;
    UNSIGNED32 cobId2;
    UNSIGNED8 mapCnt;
    UNSIGNED8 mapLen;
    CO_SRDO_DATA_STATE_T dataValid;
    UNSIGNED8 maxMapCnt;
    const UNSIGNED32 *mapTable;
    UNSIGNED16 signature;
#ifdef CORE_CAN_TIMESTAMP_SUPPORTED
    UNSIGNED32 timeStamp;
#endif
} CO_SRDO_DATA_T;

/* timer of the SRVT and SCT supervision */
typedef struct {
    UNSIGNED32 ticks;
} CO_SRDO_TIMER_T;

/* static OD entries of the mapped variables, one record type per data type */
#ifdef CO_MULTI_LINE
# define STACKSTUB_SRDO_OD_ENTRY(type) \
    struct { UNSIGNED8 line; UNSIGNED16 index; UNSIGNED8 subIndex; type *pVar; UNSIGNED8 srdoNr; }
#else
# define STACKSTUB_SRDO_OD_ENTRY(type) \
    struct { UNSIGNED16 index; UNSIGNED8 subIndex; type *pVar; UNSIGNED8 srdoNr; }
#endif
typedef STACKSTUB_SRDO_OD_ENTRY(UNSIGNED8) SRDO_OD_ENTRY_U8_T;
typedef STACKSTUB_SRDO_OD_ENTRY(UNSIGNED16) SRDO_OD_ENTRY_U16_T;
typedef STACKSTUB_SRDO_OD_ENTRY(UNSIGNED32) SRDO_OD_ENTRY_U32_T;
typedef STACKSTUB_SRDO_OD_ENTRY(UNSIGNED64) SRDO_OD_ENTRY_U64_T;
typedef STACKSTUB_SRDO_OD_ENTRY(INTEGER8) SRDO_OD_ENTRY_I8_T;
typedef STACKSTUB_SRDO_OD_ENTRY(INTEGER16) SRDO_OD_ENTRY_I16_T;
typedef STACKSTUB_SRDO_OD_ENTRY(INTEGER32) SRDO_OD_ENTRY_I32_T;
typedef STACKSTUB_SRDO_OD_ENTRY(REAL32) SRDO_OD_ENTRY_R32_T;

/* called by the stack, written by the generator */
#ifdef CO_MULTI_LINE
void genSrdoSetDefaultValue(CO_LINE_TYPE CO_LINE, UNSIGNED8 ownNodeId);
RET_T genSrdoTransmitMapping(CO_LINE_TYPE CO_LINE, UNSIGNED16 srdoNr, UNSIGNED8 pBufferNormal[],
    UNSIGNED8 pBufferInverted[]);
/* application indication before an SRDO is sent */
void srdoProducerIndication(CO_LINE_TYPE CO_LINE, UNSIGNED16 srdoNr);
#else
void genSrdoSetDefaultValue(UNSIGNED8 ownNodeId);
RET_T genSrdoTransmitMapping(UNSIGNED16 srdoNr, UNSIGNED8 pBufferNormal[], UNSIGNED8 pBufferInverted[]);
void srdoProducerIndication(UNSIGNED16 srdoNr);
#endif

#endif /* STACKSTUB_SRDO_H */
