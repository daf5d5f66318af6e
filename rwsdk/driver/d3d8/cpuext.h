/* Processor and Windows identification for the driver's start-up report.
 *
 * The device open asks once which instruction-set extensions the processor
 * has (the SSE answer decides whether the flush-to-zero bit is set while the
 * device runs) and hands the debug handler the processor's name and the
 * Windows version. The answers come from CPUID and from the version record
 * of the Windows calls; on Linux that record names no Windows family, so the
 * version text is empty there. */
#pragma once

#include "rwcore.h"

/* Room the two texts need, terminator included. */
#define rwCPUNAMELENGTH 49
#define rwWINDOWSVERSIONLENGTH 87

/* Writes the processor's name (brand string, model name or vendor string) into a buffer of
 * rwCPUNAMELENGTH bytes; empty without CPUID. */
void _rwCPUGetCPUName(RwChar *buffer);
/* Non-zero when the processor has the extension; FALSE without CPUID. */
RwBool _rwCPUHaveMMX(void);
RwBool _rwCPUHaveSSE(void); /* SSE or SSE2 reported */
RwBool _rwCPUHaveSSE2(void);
RwBool _rwCPUHave3DNow(void);
/* Writes the Windows version into a buffer of rwWINDOWSVERSIONLENGTH bytes (empty for other
 * systems); FALSE when the system gives no version record. */
RwBool _rwCPUGetWindowsVersion(RwChar *buffer);
