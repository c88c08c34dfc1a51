/* What the preloaded node shim (NodeShim.c) and the virtual indicator's
 * server say to each other. C, because the shim is C.
 *
 * Opening a node: the shim connects a SOCK_SEQPACKET socket (the node's control
 * connection) to the server's socket, whose path is in the environment variable
 * below, and sends one packet: the node's name ("hidraw0") with one end of a
 * socket pair attached (SCM_RIGHTS). The server answers with an int32: 0, or
 * the errno the open fails with. The other end of the pair is the descriptor
 * the program gets: the server sends each input report on it as one packet,
 * and shuts it down when the device goes away.
 *
 * Then each request on the control connection is one packet, a request byte
 * and its data, answered by one packet:
 *   kNodeWrite + output report -> int32: bytes written, or -errno
 *   kNodeDescriptor            -> the report descriptor's bytes
 *   kNodeInfo                  -> struct hidraw_devinfo
 */
#ifndef FROSTMARK_SIM_VIRTUAL_NODE_PROTOCOL_H
#define FROSTMARK_SIM_VIRTUAL_NODE_PROTOCOL_H

#define FROSTMARK_VIRTUAL_SOCKET_ENV "FROSTMARK_VIRTUAL_INDICATOR"
/* The device nodes the shim takes over; the rest of the name is the number. */
#define FROSTMARK_VIRTUAL_NODE_PREFIX "/dev/hidraw"

enum { kNodeWrite = 'W', kNodeDescriptor = 'D', kNodeInfo = 'I' };

#endif
