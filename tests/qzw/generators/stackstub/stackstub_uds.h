/*
 * Stand-in declarations of the UDS server and client (ISO 14229) and of ISO-TP addressing.
 * The members of the line configuration follow GEN_UDS_INIT_STRUCT_VERSION of gen_define.h
 * (below 1 counts as 1); STACKSTUB_V4 adds the member of the V4 stack. Included by
 * stackstub_objdict.h.
 */
#ifndef STACKSTUB_UDS_H
#define STACKSTUB_UDS_H 1

#ifndef CORE_CONST
#define CORE_CONST
#endif

#if defined(GEN_UDS_INIT_STRUCT_VERSION) && (GEN_UDS_INIT_STRUCT_VERSION > 1)
/* The version-gated members below test this value, not the gen_define.h macro, so an undefined
   GEN_UDS_INIT_STRUCT_VERSION still gives the version-1 layout. */
#define STACKSTUB_UDS_VERSION GEN_UDS_INIT_STRUCT_VERSION
#else
#define STACKSTUB_UDS_VERSION 1
#endif

/* The format member of the line configuration takes one of these, and it only exists from version
   2. */
typedef enum {
    ISOTP_FORMAT_NORMAL,
    ISOTP_FORMAT_NORMAL_FIXED,
    ISOTP_FORMAT_EXTENDED
} ISOTP_FORMAT_T;

/* diagnostic sessions */
#define UDS_SUB_SESSION_DS 0x01u
#define UDS_SUB_SESSION_PRGS 0x02u
#define UDS_SUB_SESSION_EXTDS 0x03u
#define UDS_SUB_SESSION_SSDS 0x04u
#define UDS_SUB_SESSION_MANU_40 0x40u

/* sub-functions of ECUReset and RoutineControl */
#define UDS_SUB_RESET_HR 0x01u
#define UDS_SUB_RESET_KOFFONR 0x02u
#define UDS_SUB_RESET_SR 0x03u
#define UDS_SUB_RESET_ERPSD 0x04u
#define UDS_SUB_RESET_DRPSD 0x05u
#define UDS_ROUTINE_CTRL_START 0x01u
#define UDS_ROUTINE_CTRL_STOP 0x02u
#define UDS_ROUTINE_CTRL_REQ_RESULT 0x03u

/* Sets the capacity of the sessions and levels arrays; each array has a count member beside it. */
#define STACKSTUB_UDS_MAX_LIST 16

/* Ties a service ID and sub-function to a fixed array of session values and a count. */
typedef struct {
    UNSIGNED8 sid;
    UNSIGNED8 subFunction;
    UNSIGNED8 sessions[STACKSTUB_UDS_MAX_LIST];
    UNSIGNED8 sessionCnt;
} UDS_REQ_SESSION_TYPE_TABLE_T;

typedef struct {
    UNSIGNED8 sid;
    UNSIGNED8 subFunction;
    UNSIGNED8 levels[STACKSTUB_UDS_MAX_LIST];
    UNSIGNED8 levelCnt;
} UDS_SECURITY_LEVEL_TABLE_T;

/* clientCnt has one entry per line, so STACKSTUB_MAX_LINES must be defined before this header is
   included. */
typedef struct {
    UNSIGNED8 version;
    UNSIGNED8 clientCnt[STACKSTUB_MAX_LINES];
} UDS_SERVICE_INIT_VAL_T;

typedef struct {
    UNSIGNED32 serverPhysAddrReqCanID;
    UNSIGNED32 serverPhysAddrRespCanID;
    UNSIGNED32 clientPhysAddrReqCanID;
    UNSIGNED32 clientPhysAddrRespCanID;
    UNSIGNED32 serverFuncAddrReqCanID;
    UNSIGNED32 clientFuncAddrReqCanID;
#if defined(STACKSTUB_V4) && (STACKSTUB_UDS_VERSION >= 4)
    UNSIGNED32 rdbipCanID;
#endif
#if STACKSTUB_UDS_VERSION >= 2
    UNSIGNED8 serverPhysReqExtAddr;
    UNSIGNED8 serverPhysRespExtAddr;
    UNSIGNED8 serverFuncReqExtAddr;
    UNSIGNED8 clientPhysRespExtAddr;
    ISOTP_FORMAT_T format;
#endif
#if STACKSTUB_UDS_VERSION >= 3
    /* Each table is given as a const pointer plus an entry count; the configuration points at the
       tables but does not hold copies. */
    const UDS_REQ_SESSION_TYPE_TABLE_T *pSessionTable;
    UNSIGNED8 sessionTableCnt;
    const UDS_SECURITY_LEVEL_TABLE_T *pSecurityLevelTable;
    UNSIGNED8 securityLevelTableCnt;
#endif
#if STACKSTUB_UDS_VERSION >= 4
    BOOL_T serverActive;
#endif
} UDS_CONFIG_INIT_VAL_T;

RET_T udsStackInit_common(const UDS_SERVICE_INIT_VAL_T *pInitVals);
#ifdef STACKSTUB_MULTI_LINE
/* The line parameter depends on STACKSTUB_MULTI_LINE, not on the CO_MULTI_LINE used by the SRDO
   declarations. */
RET_T udsStackInit_line(UNSIGNED8 canLine, const UDS_CONFIG_INIT_VAL_T *pLineVals);
#else
RET_T udsStackInit_line(const UDS_CONFIG_INIT_VAL_T *pLineVals);
#endif

/* run-time CAN-IDs of the V4 configuration */
UNSIGNED32 CFG_UDS_REQ_ID(void);
UNSIGNED32 CFG_UDS_RES_ID(void);
UNSIGNED32 CFG_UDS_FUNC_ID(void);

#endif /* STACKSTUB_UDS_H */
