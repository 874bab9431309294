/*
 * Stand-in declarations of the V4 stack's multi-protocol core as gen_mp.c, gen_rawcan.c and
 * gen_uds.c of the V4 stack use them. Included by stackstub_mp.h with STACKSTUB_V4.
 */
#ifndef STACKSTUB_MPV4_H
#define STACKSTUB_MPV4_H 1

/* protocol type of a line (the CORE_PROT_TYPE_ bits) */
typedef UNSIGNED8 CORE_PROTOCOL_TYPE_T;

/* a protocol the line asks for is not built into the stack */
#ifndef RET_NOT_INITIALIZED
#define RET_NOT_INITIALIZED 5
#endif

#endif /* STACKSTUB_MPV4_H */
