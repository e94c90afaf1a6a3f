/*
 * The OPC client library of the "Asuan" conveyor: libkorva_opc.so, loaded at run time (dlopen) and called through
 * the eleven entry points below, resolved by name (dlsym). It speaks OPC UA (opc.tcp, binary encoding, security
 * None, anonymous session) to the conveyor's PLC.
 *
 * The entry points keep the arguments and results of the OPC client library the station used on Windows. ELF
 * symbols carry no calling-convention decoration, so each plain name stands for the decorated export named beside
 * it ("_ConnectOPC@12" is ConnectOPC). In place of the OLE variant a small tagged value, OpcValue, carries the data.
 * Texts are UTF-8 and zero-terminated.
 *
 * Every entry point may be called from any thread (one lock inside serialises them), throws nothing, and returns
 * within a bounded time: waiting for the lock and for the server each end after the configured time-out.
 *
 * Server names: an "opc.tcp://host[:port][/path]" address, or a name that the station settings map to one
 * (~/.config/korva/station.ini, group [opcServers], "name=opc.tcp://..."). Item names: an OPC UA node id
 * ("ns=2;s=Esteira.LeituraPronta", "ns=3;i=1001"), or a bare name ("Esteira.LeituraPronta") meaning the string id
 * in the default namespace (group [opc], key "namespace", 2 when unset). Group [opc], key "timeoutMs": the time-out
 * of one call (3000 when unset).
 *
 * A server lost after the connection is reconnected lazily, by the next call, at most once a second; meanwhile
 * calls fail at once.
 */
#ifndef KORVA_OPC_CLIENT_H
#define KORVA_OPC_CLIENT_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The library's file name, looked up in the folder of the module that loads it. */
#define KORVA_OPC_LIBRARY "libkorva_opc.so"

enum OpcValueType { OPC_EMPTY = 0, OPC_INTEGER = 1, OPC_REAL = 2, OPC_BOOLEAN = 3, OPC_TEXT = 4 };

#define OPC_TEXT_SIZE 256

/* A value read from or written to an item: type says which field holds it. A read fills text with the value's
 * text form for every type (empty for OPC_EMPTY), so that a caller wanting text reads text. A longer text is cut
 * at OPC_TEXT_SIZE - 1 bytes, on a character boundary. */
typedef struct OpcValue
{
    int32_t type; /* OpcValueType */
    int32_t boolean; /* 0 false, anything else true */
    int64_t integer;
    double real;
    char text[OPC_TEXT_SIZE];
} OpcValue;

/* Qualities of a read, as OPC classic reports them. */
#define OPC_QUALITY_BAD 0x00
#define OPC_QUALITY_COMM_FAILURE 0x18
#define OPC_QUALITY_UNCERTAIN 0x40
#define OPC_QUALITY_GOOD 0xC0

/* Results called "status" are 1 when the call did what it was asked, 0 otherwise. */

/* _ConnectOPC@12. The machine name is not used (the address names the host); enableBuffer is accepted and not used:
 * every read asks the server. A connection handle (1 or more), or -1 when the server cannot be reached. */
int32_t ConnectOPC(const char *machineName, const char *serverName, int32_t enableBuffer);

/* _AddOPCGroup@16. A group handle (1 or more), 0 for an unknown connection. The update rate and dead band are
 * accepted (either may be null) and not used. */
int32_t AddOPCGroup(int32_t connection, const char *groupName, int32_t *updateRate, float *deadBand);

/* _NumberOfOPCItems@4. The number of the server's items (browsed once per connection; see GetOPCItemName), -1 when
 * the server cannot be browsed. */
int32_t NumberOfOPCItems(int32_t connection);

/* _GetOPCItemName@16. The name of item index (0-based) in name, cut to size - 1 bytes and zero-terminated; a name
 * that AddOPCItem takes back. Status. */
int32_t GetOPCItemName(int32_t connection, int32_t index, char *name, int32_t size);

/* _AddOPCItem@12. An item handle (1 or more), or 0 when the name is no node id or the server does not know it. An
 * item added while the server is unreachable gets its handle and is checked when first read or written. */
int32_t AddOPCItem(int32_t connection, int32_t group, const char *itemName);

/* _ReadOPCItem@24. Reads the item's current value from the server into data, its time stamp (a Windows file time:
 * 100 ns since 1601-01-01 UTC) into fileTime and its quality into quality (any of the three may be null). Status:
 * 1 when the server answered (an item it reports bad comes with an empty value and a bad quality), 0 when it could
 * not be asked (empty value, time 0, OPC_QUALITY_COMM_FAILURE). Item handle 0 changes nothing and sends nothing. */
int32_t ReadOPCItem(
    int32_t connection, int32_t group, int32_t item, OpcValue *data, uint64_t *fileTime, int32_t *quality);

/* _ConvertFileTimeToVBDate@8. The file time as a date-time number (days since 1899-12-30, the fraction the time of
 * day), in UTC like the file time. Status. */
int32_t ConvertFileTimeToVBDate(const uint64_t *fileTime, double *date);

/* _WriteOPCItem@20. Writes value to the item, converted to the item's own data type (the text "1" to an integer
 * tag is the number 1); reserved is 0. Status: 0 when the value does not convert (nothing is sent) or the server
 * refuses it. Item handle 0 changes nothing and sends nothing. */
int32_t WriteOPCItem(int32_t connection, int32_t group, int32_t item, const OpcValue *value, int32_t reserved);

/* _DisconnectOPC@4: closes the session and frees the connection with its groups and items. Status. */
int32_t DisconnectOPC(int32_t connection);

/* _RemoveOPCItem@12. Status. */
int32_t RemoveOPCItem(int32_t connection, int32_t group, int32_t item);

/* _RemoveOPCGroup@8: removes the group and its items. Status. */
int32_t RemoveOPCGroup(int32_t connection, int32_t group);

/* The entry points' types, for dlsym. */
typedef int32_t (*ConnectOPCFunction)(const char *, const char *, int32_t);
typedef int32_t (*AddOPCGroupFunction)(int32_t, const char *, int32_t *, float *);
typedef int32_t (*NumberOfOPCItemsFunction)(int32_t);
typedef int32_t (*GetOPCItemNameFunction)(int32_t, int32_t, char *, int32_t);
typedef int32_t (*AddOPCItemFunction)(int32_t, int32_t, const char *);
typedef int32_t (*ReadOPCItemFunction)(int32_t, int32_t, int32_t, OpcValue *, uint64_t *, int32_t *);
typedef int32_t (*ConvertFileTimeToVBDateFunction)(const uint64_t *, double *);
typedef int32_t (*WriteOPCItemFunction)(int32_t, int32_t, int32_t, const OpcValue *, int32_t);
typedef int32_t (*DisconnectOPCFunction)(int32_t);
typedef int32_t (*RemoveOPCItemFunction)(int32_t, int32_t, int32_t);
typedef int32_t (*RemoveOPCGroupFunction)(int32_t, int32_t);

#ifdef __cplusplus
}
#endif

#endif
