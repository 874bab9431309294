/*
 * Stand-in declarations of the J1939 stack header for gen_pgn.c: data-type tags and the
 * mapping records of parameter groups and raw CAN identifiers. Included by stackstub.h.
 * A table whose entries do not match these records (an entry with a dynamic-PGN field
 * without J1939_DYNAMIC_PGN in gen_define.h, say) has surplus initialisers and fails.
 */
#ifndef STACKSTUB_J1939_H
#define STACKSTUB_J1939_H 1

/* data-type tags of a mapping entry; the V4 core header declares most of them already */
#ifndef STACKSTUB_V4
enum {
    CORE_DTYPE_U8 = 1, CORE_DTYPE_U16, CORE_DTYPE_U32, CORE_DTYPE_U40, CORE_DTYPE_U48,
    CORE_DTYPE_U56, CORE_DTYPE_U64, CORE_DTYPE_I8, CORE_DTYPE_I16, CORE_DTYPE_I24, CORE_DTYPE_I32,
    CORE_DTYPE_I40, CORE_DTYPE_I48, CORE_DTYPE_I56, CORE_DTYPE_I64, CORE_DTYPE_R32, CORE_DTYPE_R64,
    CORE_DTYPE_US, CORE_DTYPE_TD, CORE_DTYPE_VSN, CORE_DTYPE_VSA, CORE_DTYPE_UTF8,
    CORE_DTYPE_STRING_NULL, CORE_DTYPE_NON_NUMERIC
};
#endif
enum {
    CORE_DTYPE_U1 = 100, CORE_DTYPE_U2, CORE_DTYPE_U3, CORE_DTYPE_U4, CORE_DTYPE_U5, CORE_DTYPE_U6,
    CORE_DTYPE_U7, CORE_DTYPE_VS, CORE_DTYPE_OS, CORE_DTYPE_TOD, CORE_DTYPE_D, CORE_DTYPE_STRING_ASTERIKS
};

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
    UNSIGNED8 dType;
#ifdef J1939_DYNAMIC_PGN
    UNSIGNED8 dynamic;
#endif
} J1939_MAPPING_T;

typedef struct {
    void *pVar;
    UNSIGNED16 bitPos;
    UNSIGNED16 bitLen;
    UNSIGNED8 dType;
} CORE_MAPPING_T;
#endif

#endif /* STACKSTUB_J1939_H */
