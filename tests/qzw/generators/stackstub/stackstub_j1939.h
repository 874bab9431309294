/*
 * Stand-in declarations of the J1939 stack header for gen_pgn.c: data-type tags and the
 * mapping records of parameter groups and raw CAN identifiers. Included by stackstub.h.
 * A table whose entries do not match these records (an entry with a dynamic-PGN field
 * without J1939_DYNAMIC_PGN in gen_define.h, say) has surplus initialisers and fails.
 */
#ifndef STACKSTUB_J1939_H
#define STACKSTUB_J1939_H 1

/* data-type tags of a mapping entry; the V4 core header declares them as its data types */
#ifndef STACKSTUB_V4
enum {
    CORE_DTYPE_U8 = 1, CORE_DTYPE_U16, CORE_DTYPE_U32, CORE_DTYPE_U40, CORE_DTYPE_U48,
    CORE_DTYPE_U56, CORE_DTYPE_U64, CORE_DTYPE_I8, CORE_DTYPE_I16, CORE_DTYPE_I24, CORE_DTYPE_I32,
    CORE_DTYPE_I40, CORE_DTYPE_I48, CORE_DTYPE_I56, CORE_DTYPE_I64, CORE_DTYPE_R32, CORE_DTYPE_R64,
    CORE_DTYPE_US, CORE_DTYPE_TD, CORE_DTYPE_VSN, CORE_DTYPE_VSA, CORE_DTYPE_UTF8,
    CORE_DTYPE_STRING_NULL, CORE_DTYPE_NON_NUMERIC
};
enum {
    CORE_DTYPE_U1 = 100, CORE_DTYPE_U2, CORE_DTYPE_U3, CORE_DTYPE_U4, CORE_DTYPE_U5, CORE_DTYPE_U6,
    CORE_DTYPE_U7, CORE_DTYPE_VS, CORE_DTYPE_OS, CORE_DTYPE_TOD, CORE_DTYPE_D, CORE_DTYPE_STRING_ASTERIKS
};
#endif

#ifndef STACKSTUB_V4
/* one SPN of a parameter group: its variable, length in bits, SPN number and type tag */
typedef struct {
    void *pVar;
    UNSIGNED16 bitLen;
    UNSIGNED32 spn;
    UNSIGNED8 dType;
#ifdef J1939_DYNAMIC_PGN
    UNSIGNED8 dynamic;
#endif
} J1939_MAPPING_T;

/* one data element of a raw CAN identifier */
typedef struct {
    void *pVar;
    UNSIGNED16 bitLen;
    UNSIGNED8 dType;
} CORE_MAPPING_T;

#else
/* V4: the variables stand in a byte-pointer array beside the table */
typedef struct {
    UNSIGNED32 spn;
    UNSIGNED16 bitPos;
    UNSIGNED16 bitLen;
    const CORE_DTYPE_T *dType;
#ifdef J1939_DYNAMIC_PGN
    UNSIGNED8 dynamic;
#endif
} J1939_MAPPING_T;

typedef struct {
    void *pVar;
    UNSIGNED16 bitPos;
    UNSIGNED16 bitLen;
    const CORE_DTYPE_T *dType;
} CORE_MAPPING_T;
#endif

#if defined(CO_CANFD_SUPPORTED) || defined(CORE_CANFD_SUPPORTED)
#define STACKSTUB_J1939_FD 1
#endif

/* CAN FD assurance trailer of a parameter group: format and data type are of types of their
 * own, so the two side by side cannot be swapped */
typedef struct { UNSIGNED8 code; } J1939_ATF_T;
extern const J1939_ATF_T stackstubTrailerFormats[];
#define J1939_ATF_SAE_NONE (&stackstubTrailerFormats[0])
#define J1939_ATF_MANU_CYBERSEC_32 (&stackstubTrailerFormats[1])
#define J1939_ATF_MANU_CYBERSEC_64 (&stackstubTrailerFormats[2])
#define J1939_ATF_MANU_FUNC_SAFETY_32 (&stackstubTrailerFormats[3])
#define J1939_ATF_MANU_FUNC_SAFETY_64 (&stackstubTrailerFormats[4])
#define J1939_ATF_MANU_FUNC_CYB_SAFE_32 (&stackstubTrailerFormats[5])
typedef struct { UNSIGNED8 code; } J1939_ADT_T;
extern const J1939_ADT_T stackstubAssuranceTypes[];
#define J1939_ADT_NONE (&stackstubAssuranceTypes[0])
#define J1939_ADT_MANU_CYBERSEC (&stackstubAssuranceTypes[1])
#define J1939_ADT_MANU_FUNC_SAFETY (&stackstubAssuranceTypes[2])
#define J1939_ADT_MANU_FUNC_CYB_SAFE (&stackstubAssuranceTypes[3])

/* configuration of one transmitted or received parameter group */
typedef struct {
    UNSIGNED32 pgn;
    const J1939_MAPPING_T *pMapping;
#ifdef STACKSTUB_V4
    UNSIGNED8 **pData;
    UNSIGNED8 mappingCnt;
#ifdef J1939_MULTI_SRC_ADDR
    UNSIGNED8 srcAddrCnt;
#endif
    UNSIGNED16 cycleTime;
    UNSIGNED16 inhibitTime;
    UNSIGNED8 priority;
#else
    UNSIGNED16 cycleTime;
    UNSIGNED16 inhibitTime;
    UNSIGNED8 priority;
    UNSIGNED8 mappingCnt;
#endif
#ifdef STACKSTUB_J1939_FD
    const J1939_ATF_T *trailerFormat;
    const J1939_ADT_T *assuranceType;
    UNSIGNED8 assuranceDataSize;
#endif
} J1939_PGN_CONFIG_T;

/* configuration of one J1939 line */
typedef struct {
    const J1939_PGN_CONFIG_T *pTransmit;
    UNSIGNED16 transmitCnt;
    const J1939_PGN_CONFIG_T *pReceive;
    UNSIGNED16 receiveCnt;
    const J1939_PGN_CONFIG_T *pAddressClaim;
    UNSIGNED8 preferredAddress;
} J1939_CONFIG_T;

#ifdef STACKSTUB_V4
/* the NAME mapping of the stack itself */
extern const J1939_MAPPING_T j1939AddressClaimMapping[];
#endif

/* service values: count lists with one entry per line */
typedef struct {
    UNSIGNED8 version;
#if defined(STACKSTUB_V4) || defined(STACKSTUB_NEW_INIT_STRUCTURE)
#ifdef STACKSTUB_V4
    UNSIGNED16 receiveCfgCnt[STACKSTUB_MAX_LINES];
#endif
    UNSIGNED16 receiveCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 transmitCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 ssdoCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 csdoCnt[STACKSTUB_MAX_LINES];
#if defined(STACKSTUB_V4) && defined(STACKSTUB_J1939_FD)
    UNSIGNED8 destBufferCnt[STACKSTUB_MAX_LINES];
#endif
#ifdef J1939_SDG_SUPPORTED
    UNSIGNED8 sdgTransmitCnt[STACKSTUB_MAX_LINES];
    UNSIGNED8 sdgReceiveCnt[STACKSTUB_MAX_LINES];
#endif
#if !defined(STACKSTUB_V4) && defined(STACKSTUB_J1939_FD)
    UNSIGNED8 destBufferCnt[STACKSTUB_MAX_LINES];
#endif
#else
    /* the old structure of the classic stack */
    UNSIGNED16 recBufferCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 trBufferCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 cobCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 receiveCnt[STACKSTUB_MAX_LINES];
    UNSIGNED16 transmitCnt[STACKSTUB_MAX_LINES];
#endif
} J1939_SERVICE_INIT_VAL_T;

/* linkage of the functions a C# application imports */
#ifndef EXTERN_DECL
#define EXTERN_DECL
#endif

/* start-up calls */
#ifdef STACKSTUB_J1939_FD
RET_T j1939StackInit(BOOL_T *pModes);
#else
RET_T j1939StackInit(void);
#endif
RET_T j1939StackInit_common(const J1939_SERVICE_INIT_VAL_T *pInitVals);
#ifdef STACKSTUB_MULTI_LINE
RET_T j1939StackInit_line(UNSIGNED8 canLine, const J1939_CONFIG_T *pConfig);
#else
RET_T j1939StackInit_line(const J1939_CONFIG_T *pConfig);
#endif
#ifdef J1939_CAM11_CAM21_SUPPORTED
/* object dictionary of the CiA 510 server, written into gen_objdict.c */
#ifdef STACKSTUB_MULTI_LINE
RET_T j1939OdInit(UNSIGNED8 canLine);
#else
RET_T j1939OdInit(void);
#endif
#endif

#endif /* STACKSTUB_J1939_H */
