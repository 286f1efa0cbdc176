// Control functions of the stand-in libpcsclite.so.1. Tests link the
// stand-in directly; the terminal module's dlopen("libpcsclite.so.1") then
// finds the same loaded copy, so a test steers what the module sees.
#pragma once

#include <PCSC/winscard.h>

#include <cstddef>

extern "C" {

// Everything cleared: no readers, no contexts, no scripts, daemon running.
void FakePcsc_Reset(void);
void FakePcsc_AddReader(const char* reader);
// `protocols`: SCARD_PROTOCOL_T0 and/or SCARD_PROTOCOL_T1 the card offers.
void FakePcsc_InsertCard(const char* reader, const unsigned char* atr, unsigned atrLength,
                         unsigned long protocols);
void FakePcsc_RemoveCard(const char* reader);
// The reader leaves the list. pcsc-lite's pattern: one UNKNOWN|UNAVAILABLE|
// CHANGED, then SCARD_E_UNKNOWN_READER; else the Windows pattern
// UNAVAILABLE|IGNORE|CHANGED.
void FakePcsc_ReaderVanishes(const char* reader, int pcscLitePattern);
// The reader is forgotten at once: SCARD_E_UNKNOWN_READER without a state.
void FakePcsc_ForgetReader(const char* reader);
// A state word reported in place of the reader's own (0: none).
void FakePcsc_SetStateOverride(const char* reader, unsigned long state);
// Daemon loss: every call gives SCARD_E_NO_SERVICE; after the restart old
// contexts and handles give SCARD_E_INVALID_HANDLE.
void FakePcsc_StopDaemon(void);
void FakePcsc_StartDaemon(void);
// The answer to GET_FEATURE_REQUEST (pcsc-lite code 0x42000D48).
void FakePcsc_SetFeatures(const char* reader, const unsigned char* tlv, unsigned length);
// The answer to another control code. `reported` above 0 is the length
// claimed in *returned (to check clamping); 0 means the answer's length.
void FakePcsc_SetControlAnswer(unsigned long code, long result, const unsigned char* answer,
                               unsigned length, unsigned long reported);
// The answer to one command (by its bytes); other commands get 90 00.
void FakePcsc_SetApduAnswer(const unsigned char* command, unsigned commandLength, long result,
                            const unsigned char* answer, unsigned length,
                            unsigned long reported);
// Outcomes of the next connects, in order: the result and, on success, the
// active protocol reported.
void FakePcsc_ScriptConnect(long result, unsigned long activeProtocol);
void FakePcsc_ScriptReconnect(long result, unsigned long activeProtocol);
void FakePcsc_SetTransactionResults(long begin, long end);
// A delay in every SCardTransmit, to hold an exchange open.
void FakePcsc_SetTransmitDelayMs(unsigned ms);

int FakePcsc_OpenContexts(void);
int FakePcsc_OpenCards(void);
// Calls of SCardGetStatusChange so far (to see that nothing spins).
unsigned long FakePcsc_StatusCalls(void);
// The call log, one line per call: "connect READER share=S proto=P",
// "disconnect", "control CODE IN-HEX", "transmit PCI HEX", "reconnect share=S
// proto=P init=I", "begin", "end". Copies at most size-1 bytes, returns the
// full length.
size_t FakePcsc_Log(char* buffer, size_t size);
void FakePcsc_ClearLog(void);
}
