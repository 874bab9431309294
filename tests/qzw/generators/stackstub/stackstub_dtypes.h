/*
 * Data-type classes of the classic stack's object descriptions, and the data types and data
 * specifications of the V4 stack: the names each stack has, no more. Each is the address of
 * an entry of its own type, so a name that the stack lacks, or a column shifted or swapped
 * into another, does not compile. Included by stackstub_objdict.h.
 */
#ifndef STACKSTUB_DTYPES_H
#define STACKSTUB_DTYPES_H 1

#ifndef STACKSTUB_V4

typedef struct { UNSIGNED8 code; } CO_DTYPE_T;
extern const CO_DTYPE_T stackstubDataTypes[];

/* numbers; services use UNSIGNED8..32 objects only */
#define CO_DTYPE_BOOL_CONST (&stackstubDataTypes[0])
#define CO_DTYPE_BOOL_VAR (&stackstubDataTypes[1])
#define CO_DTYPE_BOOL_PTR (&stackstubDataTypes[2])
#define CO_DTYPE_BOOL_SRDO (&stackstubDataTypes[3])
#define CO_DTYPE_U8_CONST (&stackstubDataTypes[4])
#define CO_DTYPE_U8_VAR (&stackstubDataTypes[5])
#define CO_DTYPE_U8_PTR (&stackstubDataTypes[6])
#define CO_DTYPE_U8_SRDO (&stackstubDataTypes[7])
#define CO_DTYPE_U8_SYNC (&stackstubDataTypes[8])
#define CO_DTYPE_U8_EMCY (&stackstubDataTypes[9])
#define CO_DTYPE_U8_ERRCTRL (&stackstubDataTypes[10])
#define CO_DTYPE_U8_STORE (&stackstubDataTypes[11])
#define CO_DTYPE_U8_TIME (&stackstubDataTypes[12])
#define CO_DTYPE_U8_NMT (&stackstubDataTypes[13])
#define CO_DTYPE_U8_SDO_SERVER (&stackstubDataTypes[14])
#define CO_DTYPE_U8_SDO_CLIENT (&stackstubDataTypes[15])
#define CO_DTYPE_U8_GFC (&stackstubDataTypes[16])
#define CO_DTYPE_U8_RPDO (&stackstubDataTypes[17])
#define CO_DTYPE_U8_RMAP (&stackstubDataTypes[18])
#define CO_DTYPE_U8_TPDO (&stackstubDataTypes[19])
#define CO_DTYPE_U8_TMAP (&stackstubDataTypes[20])
#define CO_DTYPE_U8_SRD (&stackstubDataTypes[21])
#define CO_DTYPE_U8_NETWORK (&stackstubDataTypes[22])
#define CO_DTYPE_U8_FLYMA (&stackstubDataTypes[23])
#define CO_DTYPE_U16_CONST (&stackstubDataTypes[24])
#define CO_DTYPE_U16_VAR (&stackstubDataTypes[25])
#define CO_DTYPE_U16_PTR (&stackstubDataTypes[26])
#define CO_DTYPE_U16_SRDO (&stackstubDataTypes[27])
#define CO_DTYPE_U16_SYNC (&stackstubDataTypes[28])
#define CO_DTYPE_U16_EMCY (&stackstubDataTypes[29])
#define CO_DTYPE_U16_ERRCTRL (&stackstubDataTypes[30])
#define CO_DTYPE_U16_STORE (&stackstubDataTypes[31])
#define CO_DTYPE_U16_TIME (&stackstubDataTypes[32])
#define CO_DTYPE_U16_NMT (&stackstubDataTypes[33])
#define CO_DTYPE_U16_SDO_SERVER (&stackstubDataTypes[34])
#define CO_DTYPE_U16_SDO_CLIENT (&stackstubDataTypes[35])
#define CO_DTYPE_U16_GFC (&stackstubDataTypes[36])
#define CO_DTYPE_U16_RPDO (&stackstubDataTypes[37])
#define CO_DTYPE_U16_RMAP (&stackstubDataTypes[38])
#define CO_DTYPE_U16_TPDO (&stackstubDataTypes[39])
#define CO_DTYPE_U16_TMAP (&stackstubDataTypes[40])
#define CO_DTYPE_U16_SRD (&stackstubDataTypes[41])
#define CO_DTYPE_U16_NETWORK (&stackstubDataTypes[42])
#define CO_DTYPE_U16_FLYMA (&stackstubDataTypes[43])
#define CO_DTYPE_U32_CONST (&stackstubDataTypes[44])
#define CO_DTYPE_U32_VAR (&stackstubDataTypes[45])
#define CO_DTYPE_U32_PTR (&stackstubDataTypes[46])
#define CO_DTYPE_U32_SRDO (&stackstubDataTypes[47])
#define CO_DTYPE_U32_SYNC (&stackstubDataTypes[48])
#define CO_DTYPE_U32_EMCY (&stackstubDataTypes[49])
#define CO_DTYPE_U32_ERRCTRL (&stackstubDataTypes[50])
#define CO_DTYPE_U32_STORE (&stackstubDataTypes[51])
#define CO_DTYPE_U32_TIME (&stackstubDataTypes[52])
#define CO_DTYPE_U32_NMT (&stackstubDataTypes[53])
#define CO_DTYPE_U32_SDO_SERVER (&stackstubDataTypes[54])
#define CO_DTYPE_U32_SDO_CLIENT (&stackstubDataTypes[55])
#define CO_DTYPE_U32_GFC (&stackstubDataTypes[56])
#define CO_DTYPE_U32_RPDO (&stackstubDataTypes[57])
#define CO_DTYPE_U32_RMAP (&stackstubDataTypes[58])
#define CO_DTYPE_U32_TPDO (&stackstubDataTypes[59])
#define CO_DTYPE_U32_TMAP (&stackstubDataTypes[60])
#define CO_DTYPE_U32_SRD (&stackstubDataTypes[61])
#define CO_DTYPE_U32_NETWORK (&stackstubDataTypes[62])
#define CO_DTYPE_U32_FLYMA (&stackstubDataTypes[63])
#define CO_DTYPE_I8_CONST (&stackstubDataTypes[64])
#define CO_DTYPE_I8_VAR (&stackstubDataTypes[65])
#define CO_DTYPE_I8_PTR (&stackstubDataTypes[66])
#define CO_DTYPE_I8_SRDO (&stackstubDataTypes[67])
#define CO_DTYPE_I16_CONST (&stackstubDataTypes[68])
#define CO_DTYPE_I16_VAR (&stackstubDataTypes[69])
#define CO_DTYPE_I16_PTR (&stackstubDataTypes[70])
#define CO_DTYPE_I16_SRDO (&stackstubDataTypes[71])
#define CO_DTYPE_I32_CONST (&stackstubDataTypes[72])
#define CO_DTYPE_I32_VAR (&stackstubDataTypes[73])
#define CO_DTYPE_I32_PTR (&stackstubDataTypes[74])
#define CO_DTYPE_I32_SRDO (&stackstubDataTypes[75])
#define CO_DTYPE_R32_CONST (&stackstubDataTypes[76])
#define CO_DTYPE_R32_VAR (&stackstubDataTypes[77])
#define CO_DTYPE_R32_PTR (&stackstubDataTypes[78])
#define CO_DTYPE_R32_SRDO (&stackstubDataTypes[79])
/* extended integer types */
#define CO_DTYPE_U24_CONST (&stackstubDataTypes[80])
#define CO_DTYPE_U24_VAR (&stackstubDataTypes[81])
#define CO_DTYPE_U24_PTR (&stackstubDataTypes[82])
#define CO_DTYPE_U40_CONST (&stackstubDataTypes[83])
#define CO_DTYPE_U40_VAR (&stackstubDataTypes[84])
#define CO_DTYPE_U40_PTR (&stackstubDataTypes[85])
#define CO_DTYPE_U48_CONST (&stackstubDataTypes[86])
#define CO_DTYPE_U48_VAR (&stackstubDataTypes[87])
#define CO_DTYPE_U48_PTR (&stackstubDataTypes[88])
#define CO_DTYPE_U64_CONST (&stackstubDataTypes[89])
#define CO_DTYPE_U64_VAR (&stackstubDataTypes[90])
#define CO_DTYPE_U64_PTR (&stackstubDataTypes[91])
#define CO_DTYPE_I24_CONST (&stackstubDataTypes[92])
#define CO_DTYPE_I24_VAR (&stackstubDataTypes[93])
#define CO_DTYPE_I24_PTR (&stackstubDataTypes[94])
/* strings keep no managed variables; an octet-string constant is described as a visible one */
#define CO_DTYPE_VS_CONST (&stackstubDataTypes[95])
#define CO_DTYPE_VS_PTR (&stackstubDataTypes[96])
#define CO_DTYPE_OS_PTR (&stackstubDataTypes[97])
#define CO_DTYPE_UTF8_CONST (&stackstubDataTypes[98])
#define CO_DTYPE_UTF8_PTR (&stackstubDataTypes[99])
#define CO_DTYPE_DOMAIN (&stackstubDataTypes[100])

#else /* STACKSTUB_V4 */

/*
 * V4 data types: one per type the stack stores, for object descriptions, PDO and J1939
 * mapping entries and raw CAN signals alike. Small unsigned values live in the type that holds
 * them, so there is no tag for 9..31 bits; sub-byte tags are for J1939 signals.
 */
typedef struct { UNSIGNED8 code; } CORE_DTYPE_T;
extern const CORE_DTYPE_T stackstubCoreDataTypes[];
#define CORE_DTYPE_BOOL (&stackstubCoreDataTypes[0])
#define CORE_DTYPE_U1 (&stackstubCoreDataTypes[1])
#define CORE_DTYPE_U2 (&stackstubCoreDataTypes[2])
#define CORE_DTYPE_U3 (&stackstubCoreDataTypes[3])
#define CORE_DTYPE_U4 (&stackstubCoreDataTypes[4])
#define CORE_DTYPE_U5 (&stackstubCoreDataTypes[5])
#define CORE_DTYPE_U6 (&stackstubCoreDataTypes[6])
#define CORE_DTYPE_U7 (&stackstubCoreDataTypes[7])
#define CORE_DTYPE_U8 (&stackstubCoreDataTypes[8])
#define CORE_DTYPE_U16 (&stackstubCoreDataTypes[9])
#define CORE_DTYPE_U24 (&stackstubCoreDataTypes[10])
#define CORE_DTYPE_U32 (&stackstubCoreDataTypes[11])
#define CORE_DTYPE_U40 (&stackstubCoreDataTypes[12])
#define CORE_DTYPE_U48 (&stackstubCoreDataTypes[13])
#define CORE_DTYPE_U56 (&stackstubCoreDataTypes[14])
#define CORE_DTYPE_U64 (&stackstubCoreDataTypes[15])
#define CORE_DTYPE_I8 (&stackstubCoreDataTypes[16])
#define CORE_DTYPE_I16 (&stackstubCoreDataTypes[17])
#define CORE_DTYPE_I24 (&stackstubCoreDataTypes[18])
#define CORE_DTYPE_I32 (&stackstubCoreDataTypes[19])
#define CORE_DTYPE_I40 (&stackstubCoreDataTypes[20])
#define CORE_DTYPE_I48 (&stackstubCoreDataTypes[21])
#define CORE_DTYPE_I56 (&stackstubCoreDataTypes[22])
#define CORE_DTYPE_I64 (&stackstubCoreDataTypes[23])
#define CORE_DTYPE_R32 (&stackstubCoreDataTypes[24])
#define CORE_DTYPE_R64 (&stackstubCoreDataTypes[25])
#define CORE_DTYPE_TOD (&stackstubCoreDataTypes[26])
#define CORE_DTYPE_TD (&stackstubCoreDataTypes[27])
/* strings and blocks: the object dictionary's names, then the signal tags of J1939 and raw CAN */
#define CORE_DTYPE_STRING_NULL (&stackstubCoreDataTypes[28])
#define CORE_DTYPE_OCTET_STRING (&stackstubCoreDataTypes[29])
#define CORE_DTYPE_UTF8 (&stackstubCoreDataTypes[30])
#define CORE_DTYPE_US (&stackstubCoreDataTypes[31])
#define CORE_DTYPE_DOMAIN (&stackstubCoreDataTypes[32])
#define CORE_DTYPE_STRING_ASTERIKS (&stackstubCoreDataTypes[33])
#define CORE_DTYPE_VS (&stackstubCoreDataTypes[34])
#define CORE_DTYPE_VSN (&stackstubCoreDataTypes[35])
#define CORE_DTYPE_VSA (&stackstubCoreDataTypes[36])
#define CORE_DTYPE_OS (&stackstubCoreDataTypes[37])
#define CORE_DTYPE_D (&stackstubCoreDataTypes[38])
/* unused entry of a mapping table */
#define CORE_DTYPE_NON_NUMERIC (&stackstubCoreDataTypes[39])

/* data specification of a description: the table or stack service that holds the value */
typedef struct { UNSIGNED8 code; } CO_DSPEC_T;
extern const CO_DSPEC_T stackstubDataSpecs[];
#define CO_DSPEC_VAR (&stackstubDataSpecs[0])
#define CO_DSPEC_CONST (&stackstubDataSpecs[1])
#define CO_DSPEC_PTR (&stackstubDataSpecs[2])
#define CO_DSPEC_SRDO (&stackstubDataSpecs[3])
#define CO_DSPEC_SYNC (&stackstubDataSpecs[4])
#define CO_DSPEC_EMCY (&stackstubDataSpecs[5])
#define CO_DSPEC_ERRCTRL (&stackstubDataSpecs[6])
#define CO_DSPEC_STORE (&stackstubDataSpecs[7])
#define CO_DSPEC_TIME (&stackstubDataSpecs[8])
#define CO_DSPEC_NMT (&stackstubDataSpecs[9])
#define CO_DSPEC_SDO_SERVER (&stackstubDataSpecs[10])
#define CO_DSPEC_SDO_CLIENT (&stackstubDataSpecs[11])
#define CO_DSPEC_GFC (&stackstubDataSpecs[12])
#define CO_DSPEC_RPDO (&stackstubDataSpecs[13])
#define CO_DSPEC_RMAP (&stackstubDataSpecs[14])
#define CO_DSPEC_TPDO (&stackstubDataSpecs[15])
#define CO_DSPEC_TMAP (&stackstubDataSpecs[16])
#define CO_DSPEC_SRD (&stackstubDataSpecs[17])
#define CO_DSPEC_NETWORK (&stackstubDataSpecs[18])
#define CO_DSPEC_FLYMA (&stackstubDataSpecs[19])

#endif /* STACKSTUB_V4 */

/* object types of the assignment table, of a type of their own for the same reason */
typedef struct { UNSIGNED8 code; } CO_ODTYPE_T;
extern const CO_ODTYPE_T stackstubObjectTypes[];
#define CO_ODTYPE_DOM (&stackstubObjectTypes[2])
#define CO_ODTYPE_VAR (&stackstubObjectTypes[7])
#define CO_ODTYPE_ARRAY (&stackstubObjectTypes[8])
#define CO_ODTYPE_STRUCT (&stackstubObjectTypes[9])

#endif /* STACKSTUB_DTYPES_H */
