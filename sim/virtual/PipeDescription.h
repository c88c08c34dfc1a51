/* What the virtual indicator's pipe server (PipeServer) tells the stand-in
 * cfgmgr32.dll and hid.dll of the Windows tests (tests/windows/standin/). C,
 * because the stand-ins are C.
 *
 * The server writes a description file and the programs under test find it in
 * the environment variable below (a Windows path). One line per indicator
 * plugged in, in enumeration order, six fields separated by one tab, each
 * line ended by "\n":
 *
 *   \\.\pipe\frostmark-virtual-PID-N  the device path, a named pipe
 *   2047 0304                         vendor and product ID, four hex digits each
 *   SERIAL                            the serial-number string, or "-" for none
 *   MANUFACTURER PRODUCT              the two USB strings
 *
 * The three strings are written as their UTF-16 code units, four hex digits
 * each (any character, a tab included, stays in its field). When a device
 * goes away the server writes the file anew without it (a new file renamed
 * over the old one, so a reader sees one or the other).
 *
 * The pipe itself carries the reports, 64 bytes each, report ID first: one
 * output report per message the program writes, one input report per message
 * the server writes.
 */
#ifndef FROSTMARK_SIM_VIRTUAL_PIPE_DESCRIPTION_H
#define FROSTMARK_SIM_VIRTUAL_PIPE_DESCRIPTION_H

#define FROSTMARK_VIRTUAL_DESCRIPTION_ENV "FROSTMARK_VIRTUAL_INDICATOR"
#define FROSTMARK_VIRTUAL_PIPE_PREFIX "\\\\.\\pipe\\frostmark-virtual-"
/* The indicator's input and output report, report ID included. */
#define FROSTMARK_VIRTUAL_REPORT_LENGTH 64
#define FROSTMARK_VIRTUAL_FIELDS 6

#endif
